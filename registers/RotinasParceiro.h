#pragma once
// What the registers that keep a partner dataset of their own beside their
// role dataset share (the company and employee registers): the partner's
// stamps before the post, the document locked on an existing partner, the
// save of both rows in one transaction, the deletion of the role row, and
// the announcement as an open partner register.

#include "core/RegistroParceiro.h"

#include <QString>

#include <functional>

class TDBEdit;
class TDataSet;
class TDataSource;
class TForm;
class TPageControl;

namespace kv {

// The partner's steps before its statement is built: the document of a new
// partner reduced to letters and digits ("*" stays as it is) and the
// server's date and time as the last change (and as the registration of a
// new partner). A new partner whose first write was refused is posted again
// in edit state and is still new. Returns whether it is new.
bool CarimbaParceiro(TDataSet *par);
// A valid stored document is not changed while an existing partner is
// altered; an invalid one can be corrected.
void TravaDocumento(TDataSet *par, TDBEdit *edit);
// Writes the posted partner and role rows in one transaction owned by
// `dono`: the partner row, then `passos` with the partner's code, then the
// role row. A failure is rolled back and shown (a refused field on its tab);
// then false, and the screen gives back what it copied before posting
// (`TelaDigitada`).
bool GravaParceiroComPapel(const void *dono, TDataSet &par, TDataSet &papel, TPageControl *paginas,
                           const std::function<void(int codigo)> &passos);
// Deletes the role row after the confirmation that names the partner; a
// refusal is shown. True when the row went (the partner row always stays).
bool ExcluiPapel(TDataSource *papel, TDataSet *par, const QString &entidade);
// The register announces itself while open; it withdraws only itself.
void AnunciaCadastro(CadastroParceiro cadastro, TForm *form, TDataSource *papel, bool incluir, bool excluir,
                     bool alterar);
void RetiraCadastro(CadastroParceiro cadastro, const TForm *form);

} // namespace kv
