// The application side of the large-drawing benchmark.
export async function benchApp() {
  console.log('application under Xvfb: not measured by this script yet');
}
