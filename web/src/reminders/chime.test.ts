import { describe, expect, it } from "vitest";
import { createChime } from "./chime";

function fakeContext(log: string[], state = "running") {
  const param = (name: string) => ({
    value: 0,
    setValueAtTime: (v: number, t: number) => log.push(`${name} set ${v} @${t}`),
    linearRampToValueAtTime: (v: number, t: number) => log.push(`${name} linear ${v} @${t.toFixed(2)}`),
    exponentialRampToValueAtTime: (v: number, t: number) => log.push(`${name} exp ${v} @${t.toFixed(2)}`),
  });
  return {
    state,
    currentTime: 2,
    destination: {},
    resume: () => (log.push("resume"), Promise.resolve()),
    createOscillator: () => {
      const frequency = param("freq");
      return {
        type: "",
        frequency,
        connect: () => undefined,
        start: (t: number) => log.push(`start ${frequency.value} @${t.toFixed(2)}`),
        stop: (t: number) => log.push(`stop @${t.toFixed(2)}`),
      };
    },
    createGain: () => ({ gain: param("gain"), connect: () => undefined }),
  } as unknown as AudioContext;
}

describe("playChime", () => {
  it("plays 880 Hz then 1318.5 Hz 0.18 s later, each rising and fading, on one context", () => {
    const log: string[] = [];
    let made = 0;
    const play = createChime(() => (made++, fakeContext(log)));
    play();
    expect(log).toEqual([
      "gain set 0 @2",
      "gain linear 0.18 @2.02",
      "gain exp 0.0001 @2.60",
      "start 880 @2.00",
      "stop @2.65",
      "gain set 0 @2.18",
      "gain linear 0.18 @2.20",
      "gain exp 0.0001 @2.78",
      "start 1318.5 @2.18",
      "stop @2.83",
    ]);
    play();
    expect(made).toBe(1);
  });

  it("resumes a suspended context and ignores every failure", () => {
    const log: string[] = [];
    createChime(() => fakeContext(log, "suspended"))();
    expect(log[0]).toBe("resume");
    expect(() =>
      createChime(() => {
        throw new Error("no audio");
      })(),
    ).not.toThrow();
  });
});
