// The folder list's row icons, drawn in the current text colour like the shared icons.
export const FileIcon = () => (
  <svg
    width="16"
    height="16"
    viewBox="0 0 16 16"
    fill="none"
    stroke="currentColor"
    strokeWidth="1.4"
    strokeLinejoin="round"
    aria-hidden="true"
  >
    <path d="M4 1.8h5.2L12.5 5v8.2c0 .6-.4 1-1 1h-7.5c-.6 0-1-.4-1-1V2.8c0-.6.4-1 1-1z" />
    <path d="M9 1.8V5h3.5" />
  </svg>
);

// Two overlapping pages: a file present on both sides that can be opened as a comparison.
export const PairIcon = () => (
  <svg
    width="16"
    height="16"
    viewBox="0 0 16 16"
    fill="none"
    stroke="currentColor"
    strokeWidth="1.3"
    strokeLinejoin="round"
    aria-hidden="true"
    className="quillo-folder-pair-icon"
  >
    <rect x="1.8" y="2.5" width="7" height="9" rx="1" />
    <rect x="7.2" y="4.5" width="7" height="9" rx="1" />
  </svg>
);
