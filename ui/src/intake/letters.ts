// Version letters: "A" plus the position in the group, A to E.
export function letterAt(index: number): string {
  return String.fromCharCode(65 + index);
}

// The letter of a version by id, "?" when it is not in the group.
export function versionLetter(ids: readonly string[], id: string): string {
  const index = ids.indexOf(id);
  return index < 0 ? '?' : letterAt(index);
}
