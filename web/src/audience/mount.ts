// Builds the audience stage and receiver on a page that carries the audience elements.
import { AudienceReceiver } from './receiver';
import { AudienceStage } from './stage';

export function mountAudience(requestFull: () => void, onScene?: () => void): { stage: AudienceStage; receiver: AudienceReceiver } {
  const byId = <T extends HTMLElement>(id: string) => document.getElementById(id) as T;
  const stage = new AudienceStage({
    stage: byId('audience-stage'),
    paper: byId('audience-paper'),
    scene: byId<HTMLCanvasElement>('audience-scene'),
    ink: byId<HTMLCanvasElement>('audience-ink'),
    overlay: byId<HTMLCanvasElement>('audience-overlay'),
  });
  return { stage, receiver: new AudienceReceiver(stage, requestFull, onScene) };
}
