// The full-window splash shown while the spreadsheet component starts.
import { useEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { createSplashTimer, type SplashPhase, type SplashTimer } from './splash-timer';
import './splash.css';

// `since`: when the page's boot splash, which this one replaces without a gap, appeared; its time on
// screen counts.
export function Splash({ visible, version, since }: { visible: boolean; version: string; since?: number }) {
  // Never shown until it is first visible; the controller mounts it visible at page load.
  const [phase, setPhase] = useState<SplashPhase>(visible ? 'shown' : 'gone');
  const timer = useRef<SplashTimer | null>(null);
  if (timer.current === null) timer.current = createSplashTimer(setPhase, undefined, since);
  const everShown = useRef(false);

  useEffect(() => {
    if (visible) {
      const continued = !everShown.current && since !== undefined;
      everShown.current = true;
      if (!continued) timer.current?.show();
    } else if (everShown.current) {
      timer.current?.hide();
    }
  }, [visible, since]);
  useEffect(() => () => timer.current?.dispose(), []);
  useEffect(() => {
    if (phase === 'fading') performance.mark('tovals:splash-fading');
  }, [phase]);

  if (phase === 'gone') return null;
  const fading = phase === 'fading';
  return createPortal(
    <div className={fading ? 'tovals-splash tovals-splash--fading' : 'tovals-splash'} aria-hidden={fading ? true : undefined}>
      <div className="tovals-splash__content">
        <img className="tovals-splash__logo" src="/tovals-icon.png" alt="" width={96} height={96} draggable={false} />
        <div className="tovals-splash__name">ORVA Tovals</div>
        <div className="tovals-splash__tagline">
          <span>Human / AI — Development</span>
          <span className="tovals-splash__version">v{version}</span>
        </div>
        <div className="tovals-splash__track">
          <div className="tovals-splash__bar" />
        </div>
        <div className="tovals-splash__status">Loading workbook…</div>
      </div>
    </div>,
    document.body,
  );
}
