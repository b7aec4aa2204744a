import { keyLabel } from '../../components/platform';

const SHORTCUTS: [string, string][] = [
  ['打开文件', keyLabel('Mod+O')],
  ['粘贴文本或文件', keyLabel('Mod+V')],
  ['新比较', keyLabel('Mod+N')],
  ['偏好设置', keyLabel('Mod+,')],
];

export function HomeSidebar({ version }: { version: string }) {
  return (
    <aside className="quillo-sidebar" aria-label="信息边栏">
      <h2>导入方式</h2>
      <p>可以拖入文件、打开本地文件，或粘贴文字。选好两份同类文件后会自动进入比较。</p>
      <h2>快捷键</h2>
      <dl className="quillo-shortcuts">
        {SHORTCUTS.map(([action, keys]) => (
          <div key={action}>
            <dt>{action}</dt>
            <dd>
              <kbd>{keys}</kbd>
            </dd>
          </div>
        ))}
      </dl>
      {version && <p className="quillo-version">版本 {version}</p>}
    </aside>
  );
}
