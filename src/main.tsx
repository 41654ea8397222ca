import { createRoot } from 'react-dom/client';
import App from './App';
import './styles/orva-toval.css';
import './styles/chrome.css';
import './styles/menu.css';

const root = document.getElementById('root');
if (!root) throw new Error('Page has no #root element');
createRoot(root).render(<App />);
