import { SwapIcon } from '../../components/icons';
import type { ImportController, ImportState } from '../importController';
import type { Target } from '../../intake/types';
import type { WindowRecent } from '../../recent/windowRecent';
import { useStore } from '../../components/useStore';
import { RecentList } from './RecentList';
import { SampleList } from './SampleList';
import { SlotCard } from './SlotCard';

interface Props {
  imports: ImportController;
  state: ImportState;
  dropTarget: Target | null;
  // Without the host, file objects dropped on the page or a slot.
  acceptDomDrops: boolean;
  recent: WindowRecent;
}

export function HomeScreen({ imports, state, dropTarget, acceptDomDrops, recent }: Props) {
  const { stage, busy, error } = state;
  const recentEntries = useStore(recent.store);
  const highlighted = (index: number) =>
    dropTarget !== null && dropTarget === (index === 0 ? 'a' : index === 1 ? 'b' : index);
  const domDrop = (target: Target) =>
    acceptDomDrops ? (files: File[]) => void imports.dropFiles(files, target) : undefined;
  const slot = (index: number) => (
    <SlotCard
      key={index}
      index={index}
      slot={stage[index] ?? null}
      busy={busy}
      highlighted={highlighted(index)}
      onChoose={() => void imports.openFiles(index === 0 ? 'a' : index === 1 ? 'b' : index)}
      onChooseFolder={() => void imports.openFolder(index === 0 ? 'a' : index === 1 ? 'b' : index)}
      onClear={() => imports.clear(index)}
      onDropFiles={domDrop(index === 0 ? 'a' : index === 1 ? 'b' : index)}
    />
  );
  const bothFilled = !!stage[0] && !!stage[1];
  const anyFilled = stage.some((item) => item !== null);
  const pageDrop = domDrop('next');

  return (
    <main
      className="quillo-home"
      onDragOver={pageDrop && ((event) => event.preventDefault())}
      onDrop={
        pageDrop &&
        ((event) => {
          event.preventDefault();
          pageDrop(Array.from(event.dataTransfer.files));
        })
      }
    >
      <h1 className="quillo-home-heading">放入版本开始比较</h1>
      <p className="quillo-home-guide">
        一次可选 2–5 份同类文件，按导入顺序标为
        A、B、C…，或放入两个文件夹。三份以上的文本会打开总览，其他格式可在顶栏切换对照版本。
      </p>
      <div className="quillo-slot-pair">
        {slot(0)}
        <button
          type="button"
          className="quillo-icon-button quillo-swap"
          aria-label="交换版本 A 与 B"
          disabled={busy}
          onClick={() => imports.swap()}
        >
          <SwapIcon />
        </button>
        {slot(1)}
      </div>
      {stage.length > 2 && <div className="quillo-slot-row">{stage.slice(2).map((_, i) => slot(i + 2))}</div>}
      {error && (
        <p className="quillo-stage-error" role="alert">
          {error}
        </p>
      )}
      <div className="quillo-home-actions">
        {bothFilled && !error && (
          <button
            type="button"
            className="quillo-button quillo-primary"
            disabled={busy}
            onClick={() => void imports.resume()}
          >
            继续比较
          </button>
        )}
        <button type="button" className="quillo-button" onClick={() => void imports.openFiles()}>
          打开文件
        </button>
        <button type="button" className="quillo-button" onClick={() => void imports.openFolder()}>
          打开文件夹
        </button>
        <button type="button" className="quillo-button" onClick={() => void imports.paste()}>
          粘贴
        </button>
        {anyFilled && (
          <button type="button" className="quillo-link" disabled={busy} onClick={() => imports.reset()}>
            清空选择
          </button>
        )}
      </div>
      <RecentList
        entries={recentEntries}
        desktop={!acceptDomDrops}
        busy={busy}
        onReopen={(entry) => void imports.reopen(entry)}
        onRemove={(id) => void recent.store.remove(id)}
        onClear={() => void recent.store.clear()}
      />
      <SampleList busy={busy} onOpen={(preset) => void recent.openSample(preset)} />
    </main>
  );
}
