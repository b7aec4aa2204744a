import { CloseIcon, FolderIcon, ImportIcon } from '../../components/icons';
import { MiddleTruncate } from '../../components/MiddleTruncate';
import { letterAt } from '../../intake/letters';
import type { Slot } from '../../intake/types';
import { Thumbnail } from './Thumbnail';

interface Props {
  index: number;
  slot: Slot;
  busy: boolean;
  highlighted: boolean;
  onChoose: () => void;
  onChooseFolder: () => void;
  onClear: () => void;
  onDropFiles?: (files: File[]) => void;
}

export function SlotCard({
  index,
  slot,
  busy,
  highlighted,
  onChoose,
  onChooseFolder,
  onClear,
  onDropFiles,
}: Props) {
  const letter = letterAt(index);
  const classes = ['quillo-slot', index === 1 ? 'quillo-slot-b' : '', highlighted ? 'quillo-slot-drop' : ''];
  return (
    <div
      className={classes.join(' ')}
      data-slot-index={index}
      data-filled={slot ? 'true' : 'false'}
      onDragOver={onDropFiles && ((event) => event.preventDefault())}
      onDrop={
        onDropFiles &&
        ((event) => {
          event.preventDefault();
          event.stopPropagation();
          onDropFiles(Array.from(event.dataTransfer.files));
        })
      }
    >
      <div className="quillo-slot-header">
        <span className="quillo-letter">{letter}</span>
        <span>版本 {letter}</span>
        {slot && (
          <button
            type="button"
            className="quillo-icon-button quillo-slot-clear"
            aria-label={`清除版本 ${letter}`}
            disabled={busy}
            onClick={onClear}
          >
            <CloseIcon />
          </button>
        )}
      </div>
      <button
        type="button"
        className="quillo-slot-body"
        aria-label={`${slot ? '替换' : '选择'}版本 ${letter} 文件`}
        disabled={busy}
        onClick={onChoose}
      >
        {slot ? <FilledSlot slot={slot} /> : <EmptySlot />}
      </button>
      <button
        type="button"
        className="quillo-link"
        aria-label={`为版本 ${letter} 选择文件夹`}
        disabled={busy}
        onClick={onChooseFolder}
      >
        选择文件夹
      </button>
    </div>
  );
}

function EmptySlot() {
  return (
    <span className="quillo-slot-empty">
      <ImportIcon size={28} />
      <span className="quillo-slot-title">放入文件或文件夹</span>
      <span className="quillo-slot-note">拖放到此处，或点击选文件</span>
    </span>
  );
}

function FilledSlot({ slot }: { slot: NonNullable<Slot> }) {
  const { value } = slot;
  const where =
    slot.kind === 'file'
      ? (value.path ?? (slot.value.displayPath || value.name))
      : (value.path ?? value.name);
  return (
    <span className="quillo-slot-filled">
      {slot.kind === 'file' ? (
        <Thumbnail version={slot.value} />
      ) : (
        <span className="quillo-thumbnail quillo-folder-thumb">
          <FolderIcon size={28} />
        </span>
      )}
      <span className="quillo-slot-text">
        <MiddleTruncate className="quillo-slot-name" text={value.name} title={where} />
        <span className="quillo-slot-meta">
          {slot.kind === 'file' ? `${slot.value.formatLabel} · ${slot.value.sizeLabel}` : '文件夹'}
        </span>
      </span>
    </span>
  );
}
