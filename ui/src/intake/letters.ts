// Version letters: "A" plus the position in the group, A to E.
export function letterAt(index: number): string {
  return String.fromCharCode(65 + index);
}

// The letter of a version by id, "?" when it is not in the group.
export function versionLetter(ids: readonly string[], id: string): string {
  const index = ids.indexOf(id);
  return index < 0 ? '?' : letterAt(index);
}

// "{n} B", "{x.y} KB" or "{x.y} MB"; halves round up like the core's formatter.
export function formatSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1048576) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / 1048576).toFixed(1)} MB`;
}
