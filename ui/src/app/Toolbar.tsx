import { runsInDesktopApp, startWindowDrag } from '../bridge';
import { AppIcon, BackIcon, GearIcon, SidebarIcon } from '../components/icons';
import { Tip } from '../components/Tip';
import type { Screen } from '../intake/types';
import { isMac, keyLabel, PLATFORM, type Platform } from '../components/platform';
import type { Comparison } from '../workspace/comparison';

// Below this width the name gives way to the back button and badge.
const NARROW_TOOLBAR = 1050;
// Room for the window controls on the left, as in the desktop host's overlay title bar.
const WINDOW_CONTROLS_INSET = 78;
const TOOLBAR_PADDING = 16;

// On macOS the desktop app's window buttons float over the toolbar's left end (an overlay title
// bar) and the toolbar is the window's drag area. Elsewhere the system's own title bar carries
// the buttons and moves the window, and the toolbar starts at the left edge below it.
export function overlayTitleBar(desktopApp: boolean, platform: Platform = PLATFORM): boolean {
  return desktopApp && isMac(platform);
}

interface Props {
  screen: Screen;
  comparison: Comparison | null;
  fromFolder: boolean;
  width: number;
  onBack: () => void;
  onToggleSidebar: () => void;
  onSettings: () => void;
}

export function Toolbar({
  screen,
  comparison,
  fromFolder,
  width,
  onBack,
  onToggleSidebar,
  onSettings,
}: Props) {
  const hasBack = screen !== 'home';
  const badge =
    screen === 'folder'
      ? '文件夹'
      : screen === 'compare'
        ? (comparison?.versions[0]?.formatLabel ?? '').replace(/ 正文$/, '')
        : '';
  const backLabel = screen === 'compare' && fromFolder ? '返回文件夹' : '返回';
  const backTip = screen === 'compare' && fromFolder ? '返回文件夹列表' : '返回文件选择';
  const overlay = overlayTitleBar(runsInDesktopApp());
  return (
    <header
      className="quillo-toolbar"
      style={{ paddingLeft: overlay ? WINDOW_CONTROLS_INSET : TOOLBAR_PADDING }}
      onMouseDown={(event) => {
        if (!overlay || event.button !== 0) return;
        if ((event.target as HTMLElement).closest('button')) return;
        startWindowDrag(event);
      }}
    >
      <div className="quillo-toolbar-left">
        {!(hasBack && width <= NARROW_TOOLBAR) && (
          <div className="quillo-brand">
            <AppIcon />
            <span role="heading" aria-level={1}>
              Quillo · 织痕
            </span>
          </div>
        )}
        {hasBack && (
          <>
            <Tip text={backTip}>
              <button type="button" className="quillo-tool-button quillo-back" onClick={onBack}>
                <BackIcon />
                {backLabel}
              </button>
            </Tip>
            {badge && <span className="quillo-format-badge">{badge}</span>}
          </>
        )}
      </div>
      <div className="quillo-toolbar-right">
        <Tip text={screen === 'compare' ? '显示或隐藏审阅边栏' : '显示或隐藏信息边栏'}>
          <button
            type="button"
            className="quillo-icon-button"
            aria-label={screen === 'compare' ? '显示或隐藏审阅边栏' : '显示或隐藏信息边栏'}
            onClick={onToggleSidebar}
          >
            <SidebarIcon />
          </button>
        </Tip>
        <Tip text={`偏好设置（${keyLabel('Mod+,')}）`}>
          <button type="button" className="quillo-icon-button" aria-label="偏好设置" onClick={onSettings}>
            <GearIcon />
          </button>
        </Tip>
      </div>
    </header>
  );
}
