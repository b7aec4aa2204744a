import * as Dialog from '@radix-ui/react-dialog';

// Import failures of every kind; closing it clears the message and lets automatic starting
// go on.
export function ImportErrorDialog({ message, onClose }: { message: string; onClose: () => void }) {
  return (
    <Dialog.Root open={message !== ''} onOpenChange={(open) => !open && onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay className="quillo-dialog-overlay" />
        <Dialog.Content className="quillo-dialog" role="alertdialog">
          <Dialog.Title className="quillo-dialog-title">无法导入</Dialog.Title>
          <Dialog.Description className="quillo-dialog-message">{message}</Dialog.Description>
          <div className="quillo-dialog-actions">
            <Dialog.Close asChild>
              <button type="button" className="quillo-button quillo-primary">
                返回
              </button>
            </Dialog.Close>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
