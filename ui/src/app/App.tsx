import { useCallback, useEffect, useState } from 'react';
import { appVersion, invoke, listen, runsInDesktopApp } from '../bridge';
import { TipProvider } from '../components/Tip';
import { hostCore } from '../intake/core';
import { windowAssistant } from '../explain/windowAssistant';
import { ReviewSidebar } from '../review/ReviewSidebar';
import { windowReview } from '../review/windowReview';
import type { Target } from '../intake/types';
import { CompareScreen } from './CompareScreen';
import { hostEngine } from '../workspace/engine';
import { Workspace } from '../workspace/workspace';
import type { Comparison } from '../workspace/comparison';
import { pairInput } from '../workspace/derived';
import { firstChunkLines } from '../workspace/useRowLines';
import { FolderScreen } from './FolderScreen';
import { HomeScreen } from './home/HomeScreen';
import { HomeSidebar } from './home/HomeSidebar';
import { windowRecent } from '../recent/windowRecent';
import { listenHostDrops } from './hostDrops';
import { ImportErrorDialog } from './ImportErrorDialog';
import { windowPickers } from './pickers';
import { handleShortcut, pastedContent } from './shortcuts';
import { StatusBar } from './StatusBar';
import { statusTexts } from './statusText';
import { Toast } from './Toast';
import { Toolbar } from './Toolbar';
import { useStore, useWindowWidth } from '../components/useStore';
import { SettingsBanner } from '../settings/SettingsBanner';
import { SettingsDialog } from '../settings/SettingsDialog';
import { SETTINGS_TEXTS } from '../settings/settingsStore';
import { themeButtonLabel } from '../settings/themeButton';
import { hostUpdateSources, openDownloadPage } from '../settings/updateSources';
import { useResolvedTheme } from '../settings/useResolvedTheme';
import { windowSettingsStore } from '../settings/windowSettings';
import { WindowModel } from './windowModel';
import './app.css';

// A pair's alignment, and the lines its row view draws first, are asked for before the compare
// screen's first render: the screen then finds them on their way (the workspace keeps one answer
// per pair). Comparisons started from the window are warmed a task ahead of showing; others
// (versions added, a comparison changed on the screen) as they show. Returns the unsubscription.
function warmPairs(model: WindowModel, workspace: Workspace): () => void {
  let warmed: string | null = null;
  const warm = (comparison: Comparison) => {
    const input = pairInput(comparison);
    if (!input || input.key === warmed) return;
    warmed = input.key;
    const { activeChangeIdx, changedLinesOnly } = comparison;
    workspace.pair(input).then(
      (diff) => firstChunkLines(input.left, input.right, diff, activeChangeIdx, changedLinesOnly),
      () => undefined, // the screen asks again and shows the failure
    );
  };
  model.setWarmer(warm);
  const unsubscribe = model.subscribe(() => {
    const { screen, comparison } = model.getState();
    if (screen === 'compare' && comparison) warm(comparison);
  });
  return () => {
    unsubscribe();
    model.setWarmer(() => undefined);
  };
}

// The window's root: toolbar, the current screen with its sidebar, status bar, toast and the
// import error dialog, wired to the window model and its import controller.
export function App() {
  const [model] = useState(() => new WindowModel(hostCore, windowPickers()));
  const [workspace] = useState(
    () =>
      new Workspace(
        {
          comparison: () => model.getState().comparison,
          setComparison: model.setComparison,
          showToast: model.showToast,
        },
        hostEngine,
      ),
  );
  const [folderHost] = useState(() => ({
    folderShowing: () => model.view() === 'folder',
    startCompareWith: model.startCompareWith,
    showError: model.showError,
  }));
  const [recent] = useState(() => windowRecent(model, hostCore));
  // Marks live as long as the window, across its comparisons.
  const [review] = useState(() =>
    windowReview({ comparison: () => model.getState().comparison, showToast: model.showToast }, workspace),
  );
  const reviewState = useStore(review);
  useEffect(() => recent.watch(), [recent]);
  useEffect(() => warmPairs(model, workspace), [model, workspace]);
  const win = useStore(model);
  const imports = useStore(model.imports);
  const width = useWindowWidth();
  const [version, setVersion] = useState('');
  const [dropTarget, setDropTarget] = useState<Target | null>(null);
  const [settingsStore] = useState(() => windowSettingsStore());
  const settingsState = useStore(settingsStore);
  const resolvedTheme = useResolvedTheme(settingsState.settings.theme);
  useEffect(() => void settingsStore.load(), [settingsStore]);

  // The dialog opens only once the stored settings are read (and migrated).
  const openSettings = useCallback(() => {
    if (settingsStore.getState().storageState === 'ready' && !model.dialogOpen()) model.setSettingsOpen(true);
  }, [model, settingsStore]);
  const cycleTheme = useCallback(() => {
    settingsStore.cycleTheme().then(
      () => model.showToast(SETTINGS_TEXTS.saved),
      (failure: unknown) => model.showToast(String(failure)),
    );
  }, [model, settingsStore]);

  useEffect(() => {
    appVersion().then(setVersion, () => setVersion(''));
    const stopSettings = listen('quillo://open-settings', openSettings);
    const stopDrops = listenHostDrops({
      drop: (paths, target) => void model.imports.dropPaths(paths, target),
      hover: (target) => setDropTarget(model.view() === 'home' ? target : null),
    });
    // Files named on the command line (`quillo a.md b.md`) arrive as a drop on the home screen.
    if (runsInDesktopApp()) {
      invoke<string[]>('take_launch_paths').then(
        (paths) => {
          if (paths.length > 0) void model.imports.dropPaths(paths, 'next');
        },
        () => undefined,
      );
    }
    const onKey = (event: KeyboardEvent) =>
      handleShortcut(event, {
        screen: model.view,
        dialogOpen: model.dialogOpen,
        openSettings,
        newComparison: model.newComparison,
        newWindow: () => {
          if (!runsInDesktopApp()) return;
          invoke('open_new_compare_window').catch(() => model.showToast('新建窗口失败'));
        },
        openFiles: () => void model.imports.openFiles('next'),
        stepChange: workspace.stepChange,
      });
    const onPaste = (event: ClipboardEvent) => {
      if (model.dialogOpen()) return;
      const content = pastedContent(event.target, event.clipboardData);
      if (!content) return;
      event.preventDefault();
      void model.imports.paste(content.text, content.files);
    };
    window.addEventListener('keydown', onKey);
    window.addEventListener('paste', onPaste);
    return () => {
      stopSettings();
      stopDrops();
      window.removeEventListener('keydown', onKey);
      window.removeEventListener('paste', onPaste);
    };
  }, [model, workspace, openSettings]);

  const texts = statusTexts(win.screen, imports, win.comparison);
  const canAppend = win.screen === 'compare' && (win.comparison?.versions.length ?? 0) < 5;

  return (
    <TipProvider delayDuration={400}>
      <div className="quillo-window" data-screen={win.screen}>
        <Toolbar
          screen={win.screen}
          comparison={win.comparison}
          fromFolder={win.fromFolder}
          width={width}
          onBack={model.goBack}
          onToggleSidebar={model.toggleSidebar}
          onSettings={openSettings}
        />
        <div className="quillo-body">
          {win.screen === 'home' && (
            <HomeScreen
              imports={model.imports}
              state={imports}
              dropTarget={dropTarget}
              acceptDomDrops={!runsInDesktopApp()}
              recent={recent}
            />
          )}
          {win.folderPair && (win.screen === 'folder' || (win.screen === 'compare' && win.fromFolder)) && (
            <FolderScreen
              key={win.folderPair.map((folder) => folder.path ?? folder.name).join('\n')}
              pair={win.folderPair}
              host={folderHost}
              hidden={win.screen !== 'folder'}
              sidebarShown={win.sidebarShown}
            />
          )}
          {win.screen === 'compare' && win.comparison && (
            <CompareScreen
              workspace={workspace}
              comparison={win.comparison}
              dialogOpen={model.dialogOpen}
              marks={reviewState.marks}
            />
          )}
          {win.sidebarShown && win.screen === 'compare' && win.comparison && (
            <ReviewSidebar
              workspace={workspace}
              comparison={win.comparison}
              review={review}
              settings={settingsStore}
              showToast={model.showToast}
            />
          )}
          {win.sidebarShown && win.screen !== 'compare' && win.screen !== 'folder' && (
            <HomeSidebar version={version} />
          )}
        </div>
        <StatusBar
          texts={texts}
          width={width}
          canAppend={canAppend}
          onAppend={() => void model.imports.openFiles('next')}
          themeLabel={themeButtonLabel(settingsState.settings.theme, resolvedTheme)}
          onCycleTheme={cycleTheme}
        />
        {settingsState.storageState === 'failed' && (
          <SettingsBanner onRetry={() => void settingsStore.reload()} />
        )}
        <SettingsDialog
          open={win.settingsOpen}
          store={settingsStore}
          settings={settingsState.settings}
          onClose={() => model.setSettingsOpen(false)}
          onSaved={() => {
            model.setSettingsOpen(false);
            model.showToast(SETTINGS_TEXTS.saved);
          }}
          newId={() => crypto.randomUUID()}
          update={{ sources: hostUpdateSources, openPage: openDownloadPage }}
          assistant={{
            testConnection: (preset, unsavedKey, signal) =>
              windowAssistant().testConnection(preset, unsavedKey, signal),
            clearCache: () => windowAssistant().clearCache(),
          }}
          showToast={model.showToast}
        />
        <Toast toast={win.toast} onDone={model.hideToast} />
        <ImportErrorDialog message={win.importError} onClose={model.dismissError} />
      </div>
    </TipProvider>
  );
}
