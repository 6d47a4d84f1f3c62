#pragma once
// The screens of the counter cash desk, registered at start from app/.

namespace kv {

void RegistraTelasCaixaBalcao();

} // namespace kv
