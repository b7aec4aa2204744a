// The review's records as the core answers them (compile_report, count_marks): marks by change
// key, and the report with its items, field for field.

export type Mark = 'ok' | 'doubt';

// Change key → mark. A key without a mark is unjudged.
export type Marks = Readonly<Record<string, Mark>>;

export interface ReportItem {
  key: string;
  location: string;
  before: string;
  after: string;
  mark: Mark | null;
  structural: boolean;
  note?: string;
}

export interface Report {
  title: string;
  date: string;
  view: string;
  files: string[];
  items: ReportItem[];
  disagreement?: string;
}

export type ReportFormat = 'md' | 'html';
