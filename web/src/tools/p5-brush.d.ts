// The part of p5.brush's standalone build that the natural-media brushes use.
declare module 'p5.brush/standalone' {
  export interface TipSurface {
    drawingContext: CanvasRenderingContext2D;
  }
  export function load(target: HTMLCanvasElement | OffscreenCanvas): void;
  export function seed(value: number): void;
  export function noiseSeed(value: number): void;
  export function clear(colour?: string): void;
  export function noFill(): void;
  export function add(name: string, params: Record<string, unknown>): void;
  export function set(name: string, colour: string, weight?: number): void;
  export function beginShape(curvature?: number): void;
  export function vertex(x: number, y: number, pressure?: number): void;
  export function endShape(close?: boolean): void;
  export function render(): void;
}
