export const productName = 'Vantorel';

/** The logo with the product name beside it (or below it, when large). */
export function Brand({ large = false }: { large?: boolean }) {
  return (
    <div className={large ? 'brand brand--large' : 'brand'}>
      <img className="brand__logo" src="/logo.png" alt="" draggable={false} />
      <span className="brand__name">{productName}</span>
    </div>
  );
}
