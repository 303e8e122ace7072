// The presentation window's page.
export {};
