// The review's questions to the core: compiling a report, counting its judgements and
// rendering it. The UI never counts, renders or escapes a report itself.
import { invoke } from '../bridge';
import type { Judged } from './marks';
import type { Marks, Report, ReportFormat } from './types';

export interface ReviewCore {
  compileReport(comparison: Record<string, unknown>, marks: Marks): Promise<Report>;
  // Distinct keys of the report's items that are judged at all (structural ones never are), for
  // the report compileReport would answer: only the counts travel back.
  countReportMarks(comparison: Record<string, unknown>, marks: Marks): Promise<Judged>;
  renderSummary(report: Report): Promise<string>;
  renderMarkdown(report: Report): Promise<string>;
  renderHtml(report: Report, themeVars: string): Promise<string>;
  reportFileName(title: string, format: ReportFormat): Promise<string>;
}

export const hostReviewCore: ReviewCore = {
  compileReport: (comparison, marks) => invoke('compile_report', { comparison, marks }),
  countReportMarks: (comparison, marks) => invoke('count_report_marks', { comparison, marks }),
  renderSummary: (report) => invoke('render_summary', { report }),
  renderMarkdown: (report) => invoke('render_markdown', { report }),
  renderHtml: (report, themeVars) => invoke('render_html', { report, themeVars }),
  reportFileName: (title, format) => invoke('report_file_name', { title, format }),
};
