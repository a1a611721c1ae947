/** One cached result, returned again while every input is the same object (or value). */
export function memoByIdentity<Args extends readonly unknown[], R>(compute: (...args: Args) => R): (...args: Args) => R {
  let last: { args: Args; result: R } | undefined;
  return (...args: Args): R => {
    if (last && last.args.length === args.length && last.args.every((value, i) => Object.is(value, args[i]))) {
      return last.result;
    }
    const result = compute(...args);
    last = { args, result };
    return result;
  };
}
