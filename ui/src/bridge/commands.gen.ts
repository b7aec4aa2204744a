// Generated from the native command table by the build (quillo-commands).
export const COMMAND_NAMES = [
  'compare_folders',
  'compile_report',
  'count_marks',
  'emit_open_settings',
  'inspect_paths',
  'open_download_page',
  'open_new_compare_window',
  'preview_original',
  'read_local_file',
  'render_html',
  'render_markdown',
  'render_summary',
  'report_file_name',
  'report_progress',
] as const;

export type CommandName = (typeof COMMAND_NAMES)[number];
