// Model_HalfLambert: lit, vertex colour times the diffuse texture.
#define KIND_LIT 1
