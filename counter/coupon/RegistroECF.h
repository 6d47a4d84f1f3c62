#pragma once
// The screens of the fiscal-coupon side of the counter, registered by an
// explicit call at start.

namespace kv {

void RegistraTelasECF();

} // namespace kv
