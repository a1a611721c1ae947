import { Fragment, useMemo } from "react";
import { openLink } from "../bridge/links";
import { pushToast } from "../store/actions";
import { linkify } from "./linkify";

function open(href: string): void {
  openLink(href).catch((failure) => pushToast(failure instanceof Error ? failure.message : String(failure), "error"));
}

/** The text with its http, https and mailto: addresses as links that the system opens. */
export function LinkifiedText({ text, className }: { text: string; className?: string }) {
  const pieces = useMemo(() => linkify(text), [text]);
  return (
    <span className={className}>
      {pieces.map((piece, i) =>
        "href" in piece ? (
          <a
            key={i}
            href={piece.href}
            title={piece.href}
            onClick={(e) => {
              e.preventDefault();
              open(piece.href);
            }}
          >
            {piece.label}
          </a>
        ) : (
          <Fragment key={i}>{piece.text}</Fragment>
        ),
      )}
    </span>
  );
}
