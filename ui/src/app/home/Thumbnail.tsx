import { useEffect, useState } from 'react';
import { invoke } from '../../bridge';
import type { Version } from '../../intake/types';

// How many text lines a thumbnail shows.
const THUMBNAIL_LINES = 8;

// Office packages may carry their own preview picture, and a PDF shows its first page; the core
// answers the picture (or null).
const PACKAGE_FAMILIES = new Set(['word', 'presentation', 'table', 'pdf']);

function pictureType(bytes: Uint8Array): string {
  return bytes[0] === 0x89 && bytes[1] === 0x50 ? 'image/png' : 'image/jpeg';
}

function usePackageThumbnail(version: Version): string | null {
  const [url, setUrl] = useState<string | null>(null);
  const wanted = PACKAGE_FAMILIES.has(version.family) ? version.id : null;
  useEffect(() => {
    if (!wanted) return undefined;
    let objectUrl: string | null = null;
    let live = true;
    invoke<Uint8Array | null>('version_thumbnail', { id: wanted }).then(
      (bytes) => {
        if (!live || !(bytes instanceof Uint8Array) || bytes.length === 0) return;
        objectUrl = URL.createObjectURL(new Blob([bytes as BlobPart], { type: pictureType(bytes) }));
        setUrl(objectUrl);
      },
      () => undefined, // no picture: the card shows the first lines instead
    );
    return () => {
      live = false;
      if (objectUrl) URL.revokeObjectURL(objectUrl);
      setUrl(null);
    };
  }, [wanted]);
  return url;
}

// A small picture of the version's content: the image itself, an office package's own
// preview or a PDF's first page, else its first text lines.
export function Thumbnail({ version }: { version: Version }) {
  const label = `内容缩略图 · ${version.name}`;
  const packagePicture = usePackageThumbnail(version);
  if (version.family === 'image' && version.imageUrl)
    return <img className="quillo-thumbnail" src={version.imageUrl} alt={label} draggable={false} />;
  if (packagePicture)
    return <img className="quillo-thumbnail" src={packagePicture} alt={label} draggable={false} />;
  const lines = (version.lines ?? []).slice(0, THUMBNAIL_LINES);
  return (
    <div className="quillo-thumbnail quillo-thumbnail-text" role="img" aria-label={label}>
      {lines.map((line, i) => (
        <div key={i}>{line || '\u00a0'}</div>
      ))}
    </div>
  );
}
