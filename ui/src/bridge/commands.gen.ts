// Generated from the native tables by the build (quillo-commands); do not edit.
export const COMMAND_NAMES = [
  'align_versions',
  'build_overview',
  'build_redline_blocks',
  'cell_address_label',
  'cell_change_key',
  'cell_segments',
  'cell_value_label',
  'check_file_name',
  'check_same_family',
  'classify_file',
  'clipboard_types',
  'column_letters',
  'compare_folders',
  'compare_image_versions',
  'compare_pixels',
  'compare_sheets',
  'compare_workbooks',
  'compile_report',
  'count_marks',
  'delete_preset_secret',
  'describe_whitespace',
  'diff_inline',
  'diff_line_ops',
  'diff_sequences',
  'emit_open_settings',
  'file_stub',
  'find_pair_change',
  'format_pixel_share',
  'format_size',
  'inspect_paths',
  'is_paged_family',
  'normalize_for_compare',
  'open_dialog',
  'open_download_page',
  'open_new_compare_window',
  'parse_text_table',
  'pasted_text_version',
  'picker_extensions',
  'post_model',
  'preview_original',
  'read_clipboard',
  'read_local_file',
  'read_pdf_page',
  'read_preset_secret',
  'read_version',
  'read_version_bytes',
  'read_version_file',
  'release_versions',
  'render_html',
  'render_markdown',
  'render_pdf_page',
  'render_scale',
  'render_summary',
  'report_file_name',
  'report_progress',
  'save_dialog',
  'save_version_file',
  'sheet_to_lines',
  'sniff_file_type',
  'split_inline_tokens',
  'start_window_drag',
  'take_launch_paths',
  'token_similarity',
  'version',
  'version_thumbnail',
  'word_layout_file',
  'write_clipboard',
  'write_preset_secret',
  'write_text_file',
] as const;

export type CommandName = (typeof COMMAND_NAMES)[number];

// View mode → the label the view switch and the reports show.
export const VIEW_MODE_LABELS = {
  split: '并排',
  uni: '合并校对',
  ov: '总览',
  original: '原件对照',
  redline: '合稿红线',
  body: '纯文本',
  pixels: '页面视觉',
  aligned: '智能表格',
  address: '按行号',
  plain: '纯文本',
  curtain: '卷帘',
  pixel: '像素差异',
} as const;

// The theme variables an exported HTML report keeps, in the order they are read.
export const REPORT_THEME_VARIABLES = [
  '--surface',
  '--text',
  '--border',
  '--del-bg',
  '--add-bg',
  '--add-ink',
  '--del-ink',
] as const;

// Codes of the failures the UI acts on instead of showing them (sent beside the message).
export const FAILURE_CODES = ['lines-not-held'] as const;

export type FailureCode = (typeof FAILURE_CODES)[number];

// The response header that carries a failure's code.
export const FAILURE_CODE_HEADER = 'X-Quillo-Failure';
