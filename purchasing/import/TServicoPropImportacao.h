#pragma once
// The import proposal without its window: a new proposal, the edit of the
// one shown, the save and the deletion.
//
// The save checks the header, posts it (which spreads the expenses over
// the items), keys the items and expenses on the proposal and writes the
// three in one transaction; the server then computes the items' costs. A
// failure rolls everything back and leaves the caches pending, so the user
// corrects and saves again. New expenses are numbered inside the
// transaction, under the lock of the stored proposal, after the highest
// number in use: two workstations adding expenses to one proposal never
// draw the same number.
//
// The deletion marks the proposal 'EX' in one conditional statement: of two
// workstations deleting it at once, the second is told it is deleted
// already.

#include <QString>

class TDMPropImportacao;

namespace kv {

inline const char *const MensagemPropostaExcluida = "Esta Nota Fiscal já foi excluída!";

} // namespace kv

class TServicoPropImportacao
{
public:
    TServicoPropImportacao(const QString &titulo, TDMPropImportacao *dm);

    const QString Titulo;
    TDMPropImportacao *const DM;

    void Novo();
    void Alterar();
    // Every refusal and failure is raised (the required FOB rate as
    // TExcecaoDataSet), nothing written.
    void Gravar();
    // Deletes the proposal shown and shows a refusal or failure as a
    // warning.
    void Excluir();
    // The deletion proper, raising what Excluir shows.
    void ExcluirProposta();

private:
    void numerarDespesas(int picod);
    void rolou();
};
