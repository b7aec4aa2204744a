import type { Version } from '../../intake/types';

// How many text lines a thumbnail shows.
const THUMBNAIL_LINES = 8;

// A small picture of the version's content: the image itself, else its first text lines.
export function Thumbnail({ version }: { version: Version }) {
  const label = `内容缩略图 · ${version.name}`;
  if (version.family === 'image' && version.dataUrl)
    return <img className="quillo-thumbnail" src={version.dataUrl} alt={label} draggable={false} />;
  const lines = (version.lines ?? []).slice(0, THUMBNAIL_LINES);
  return (
    <div className="quillo-thumbnail quillo-thumbnail-text" role="img" aria-label={label}>
      {lines.map((line, i) => (
        <div key={i}>{line || '\u00a0'}</div>
      ))}
    </div>
  );
}
