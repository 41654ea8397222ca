import { createRoot } from 'react-dom/client';
import App from './App';
import './styles/orva-toval.css';
import './styles/chrome.css';
import './styles/menu.css';
import { installRightClickGuard } from './ui/context/right-click';

performance.mark('tovals:script');

// Ahead of everything, the spreadsheet's own listener included: no web-view menu ever shows.
installRightClickGuard(window);

const root = document.getElementById('root');
if (!root) throw new Error('Page has no #root element');
createRoot(root).render(<App />);
