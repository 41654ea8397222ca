// The component's formula calculation, in its own thread: building the dependency trees of a large
// loaded workbook took the window's main thread for tens of seconds. The filter's formula-related part
// has to run beside it.
import { UniverSheetsCoreWorkerPreset } from '@univerjs/preset-sheets-core/worker';
import { UniverSheetsFilterWorkerPreset } from '@univerjs/preset-sheets-filter/worker';
import { WebWorkerRemoteInstanceService } from '@univerjs/rpc';
import { createUniver, LocaleType } from '@univerjs/presets';
import { prepareForComponent } from './adapter/snapshot';
import { decodeInstance, decodeMutation, type InstanceParams, type MutationParams } from './formula-text';

// The window sends workbooks and bulky mutations as text; the worker reads them back here.
const remote = WebWorkerRemoteInstanceService.prototype as unknown as {
  createInstance(params: InstanceParams): Promise<boolean>;
  syncMutation(params: MutationParams, options?: unknown): Promise<boolean>;
};
const createInstance = remote.createInstance;
const syncMutation = remote.syncMutation;
remote.createInstance = function (this: unknown, params) {
  return createInstance.call(this, decodeInstance(params, prepareForComponent));
};
remote.syncMutation = function (this: unknown, params, options) {
  return syncMutation.call(this, decodeMutation(params), options);
};

createUniver({
  locale: LocaleType.EN_US,
  presets: [UniverSheetsCoreWorkerPreset(), UniverSheetsFilterWorkerPreset()],
});
