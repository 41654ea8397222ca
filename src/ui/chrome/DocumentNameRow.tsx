// The row under the menu bar: the product mark, the open document's name, whether it has unsaved
// changes, and the indicator of a running open or save.
import { phaseText, progressLabel, type ProgressState } from '../controller/progress';
import { documentBadge } from './document-badge';

export interface DocumentNameRowProps {
  currentPath: string | null;
  dirty: boolean;
  progress: ProgressState | null;
}

function ProgressIndicator(props: { progress: ProgressState }) {
  const label = progressLabel(props.progress);
  const phase = phaseText(props.progress);
  return (
    <div className="tovals-progress" role="status" aria-live="polite" data-testid="tovals-progress" data-task={props.progress.task}>
      <span className="tovals-progress__track" aria-hidden="true">
        <span className="tovals-progress__bar" />
      </span>
      <span className="tovals-progress__label">{label}</span>
      {phase ? <span className="tovals-progress__phase">{phase}</span> : null}
    </div>
  );
}

export function DocumentNameRow(props: DocumentNameRowProps) {
  return (
    <div className="tovals-docrow" data-testid="tovals-document-row">
      <span className="tovals-docrow__brand">TOVALS</span>
      <span className="tovals-docrow__pill">
        <span className="tovals-docrow__badge" data-testid="tovals-document-badge">
          {documentBadge(props.currentPath)}
        </span>
        {props.dirty ? (
          <span className="tovals-docrow__dirty" aria-label="unsaved changes" data-testid="tovals-dirty-mark">
            {' •'}
          </span>
        ) : null}
      </span>
      {props.progress ? <ProgressIndicator progress={props.progress} /> : null}
    </div>
  );
}
