// Help > About Tovals.
import { DialogButton, DialogCard } from '../dialogs/DialogCard';
import { ABOUT_PRODUCT_LINE, PRODUCT_NAME, PUBLISHER_NAME, TECHNOLOGY_LINE } from './about-text';
import './about-dialog.css';

export function AboutDialog({ onClose }: { onClose: () => void }) {
  return (
    <DialogCard
      title={`About ${PRODUCT_NAME}`}
      width={380}
      className="about-dialog"
      onCancel={onClose}
      onPrimary={onClose}
      footer={
        <DialogButton variant="primary" onClick={onClose} autoFocus>
          OK
        </DialogButton>
      }
    >
      <div className="about-dialog__body">
        <img className="about-dialog__logo" src="/assets/orva-studios-1024.png" alt={PUBLISHER_NAME} width={64} height={64} />
        <div className="about-dialog__lines">
          <div className="about-dialog__name">{PRODUCT_NAME}</div>
          <div className="about-dialog__publisher">{PUBLISHER_NAME}</div>
          <div>{ABOUT_PRODUCT_LINE}</div>
          <div className="about-dialog__tech">{TECHNOLOGY_LINE}</div>
        </div>
      </div>
    </DialogCard>
  );
}
