namespace brivelta {}
