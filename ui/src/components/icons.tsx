// Small line icons drawn in the current text colour.
import type { ReactNode } from 'react';

function Icon({
  size = 16,
  stroke = 1.4,
  children,
}: {
  size?: number;
  stroke?: number;
  children: ReactNode;
}) {
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 16 16"
      fill="none"
      stroke="currentColor"
      strokeWidth={stroke}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
    >
      {children}
    </svg>
  );
}

export const BackIcon = () => (
  <Icon>
    <path d="M10 3 5 8l5 5" />
  </Icon>
);
export const SidebarIcon = () => (
  <Icon>
    <rect x="2" y="3" width="12" height="10" rx="1.5" />
    <path d="M10 3v10" />
  </Icon>
);
export const GearIcon = () => (
  <Icon>
    <circle cx="8" cy="8" r="2.2" />
    <path d="M8 1.8v2M8 12.2v2M1.8 8h2M12.2 8h2M3.6 3.6l1.4 1.4M11 11l1.4 1.4M3.6 12.4 5 11M11 5l1.4-1.4" />
  </Icon>
);
export const SwapIcon = () => (
  <Icon>
    <path d="M3 5h10l-2.5-2.5M13 11H3l2.5 2.5" />
  </Icon>
);
export const CloseIcon = () => (
  <Icon size={12}>
    <path d="M4 4l8 8M12 4l-8 8" />
  </Icon>
);
export const FolderIcon = ({ size = 16 }: { size?: number }) => (
  <Icon size={size}>
    <path d="M1.8 4.2c0-.7.5-1.2 1.2-1.2h3l1.5 1.6H13c.7 0 1.2.5 1.2 1.2v6.2c0 .7-.5 1.2-1.2 1.2H3c-.7 0-1.2-.5-1.2-1.2z" />
  </Icon>
);
export const ImportIcon = ({ size = 16 }: { size?: number }) => (
  <Icon size={size}>
    <path d="M8 2v8M5 7l3 3 3-3M2.5 11v1.5c0 .8.7 1.5 1.5 1.5h8c.8 0 1.5-.7 1.5-1.5V11" />
  </Icon>
);
export const AppIcon = () => (
  <svg width="20" height="20" viewBox="0 0 20 20" aria-hidden="true">
    <rect x="1" y="1" width="18" height="18" rx="5" fill="var(--accent)" />
    <path d="M6 6.5h8M6 10h5M6 13.5h8" stroke="var(--on-blue)" strokeWidth="1.6" strokeLinecap="round" />
  </svg>
);

// The review's marks and report actions: a touch heavier, being smaller.
export const CheckIcon = () => (
  <Icon size={12} stroke={1.6}>
    <path d="M3 8.5 6.5 12 13 4.5" />
  </Icon>
);
export const QuestionIcon = () => (
  <Icon size={12} stroke={1.6}>
    <path d="M5.5 5.8a2.5 2.5 0 1 1 3.6 2.2c-.7.4-1.1.9-1.1 1.7v.5" />
    <circle cx="8" cy="13" r=".4" fill="currentColor" />
  </Icon>
);
export const CopyIcon = () => (
  <Icon size={14} stroke={1.6}>
    <rect x="5" y="5" width="8.5" height="8.5" rx="1.5" />
    <path d="M10.5 5V3.8c0-.7-.6-1.3-1.3-1.3H3.8c-.7 0-1.3.6-1.3 1.3v5.4c0 .7.6 1.3 1.3 1.3H5" />
  </Icon>
);
export const DownloadIcon = () => (
  <Icon size={14} stroke={1.6}>
    <path d="M8 2.5v8M4.8 7.5 8 10.7l3.2-3.2M2.8 13.5h10.4" />
  </Icon>
);
export const MoveHorizontalIcon = () => (
  <Icon size={14}>
    <path d="M5 4.5 1.5 8 5 11.5M11 4.5 14.5 8 11 11.5M2 8h12" />
  </Icon>
);
