/*
 * Carries out the partner routines of the header: the stamps and document clean-up of a partner
 * row before its post, the read-only state of the document, the save of the partner and role rows
 * in one transaction, the role-row deletion, and the entry of an open partner register. The save
 * reads the partner's code, applies the partner row, runs `passos` with that code, then applies
 * the role row. The cached updates of both datasets are committed only after the transaction is
 * confirmed.
 */
#include "registers/RotinasParceiro.h"

#include "core/Documentos.h"
#include "core/Mensagem.h"
#include "core/RotinasGravacao.h"
#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/ValidarCampo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/ui/DBCtrls.h"
#include "registers/RotinasCadastros.h"

#include <QDateTime>

namespace kv {

bool CarimbaParceiro(TDataSet *par)
{
    // A row counts as new while it is being inserted, and also once posted as inserted but not yet
    // applied, as with a new partner posted again in edit state after a refused write.
    const bool inserindo = par->State() == dsInsert || par->UpdateStatus() == usInserted;
    TField *documento = par->FieldByName(QStringLiteral("parcnpjcpf"));
    // Assigned only when it differs, so that the document check does not
    // run again.
    if (inserindo && documento->AsString() != QLatin1String("*")) {
        const QString limpo = SoAlfanumericos(documento->AsString());
        if (limpo != documento->AsString())
            documento->SetAsString(limpo);
    }
    // One server time is used for both stamps, so a new partner's registration and last change are
    // equal.
    const QDateTime agora = DataHoraServidor();
    par->FieldByName(QStringLiteral("pardua"))->SetAsDateTime(agora);
    if (inserindo)
        par->FieldByName(QStringLiteral("pardcad"))->SetAsDateTime(agora);
    return inserindo;
}

void TravaDocumento(TDataSet *par, TDBEdit *edit)
{
    if (!par->Active())
        return;
    TField *documento = par->FieldByName(QStringLiteral("parcnpjcpf"));
    // The field and its edit always get the same state, so the lock is also lifted when
    // DocumentoParceiroTravado answers false.
    const bool travado = DocumentoParceiroTravado(*par);
    documento->SetReadOnly(travado);
    edit->SetReadOnly(travado);
}

bool GravaParceiroComPapel(const void *dono, TDataSet &par, TDataSet &papel, TPageControl *paginas,
                           const std::function<void(int codigo)> &passos)
{
    // Read from the posted row before anything is applied, and handed to `passos`.
    const int codigo = par.FieldByName(QStringLiteral("parcod"))->AsInteger();
    TControleTransacao::IniciarTransacao(dono);
    try {
        par.ApplyUpdates();
        passos(codigo);
        // The role row is applied only when it has pending changes.
        if (papel.UpdatesPending())
            papel.ApplyUpdates();
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (const kv::BaseException &e) {
        TControleTransacao::DesfazerTransacao(dono);
        // A field error goes to TratarExcecaoDataSet with the tabs, so its tab can be selected;
        // any other error is shown through Mensagem.
        if (const auto *campo = dynamic_cast<const TExcecaoDataSet *>(&e))
            TratarExcecaoDataSet(*campo, paginas);
        else
            Mensagem(e.message(), 4);
        return false;
    }
    // Reached only after the commit, so a rolled-back save never clears either dataset's cached
    // changes.
    par.CommitUpdates();
    papel.CommitUpdates();
    return true;
}

bool ExcluiPapel(TDataSource *papel, TDataSet *par, const QString &entidade)
{
    TDataSet *ds = papel->DataSet();
    if (!ds->Active() || ds->IsEmpty())
        return false;
    // ComAviso shows any refusal. The result is read from the dataset afterwards, so a
    // confirmation the user declines also answers false.
    ComAviso([&] { ConfirmaExclusao(papel, par->FieldByName(QStringLiteral("pardes"))->AsString(), entidade); });
    return ds->IsEmpty();
}

void AnunciaCadastro(CadastroParceiro cadastro, TForm *form, TDataSource *papel, bool incluir, bool excluir,
                     bool alterar)
{
    CadastroAberto aberto;
    aberto.cadastro = cadastro;
    aberto.form = form;
    aberto.papel = papel;
    // Without a role data source the register saves its rows itself.
    aberto.gravacaoPropria = papel == nullptr;
    aberto.incluir = incluir;
    aberto.excluir = excluir;
    aberto.alterar = alterar;
    RegistraCadastroParceiro(aberto);
}

void RetiraCadastro(CadastroParceiro cadastro, const TForm *form)
{
    // Withdraws the entry only when it belongs to this form, so closing one form leaves another
    // form's entry for the same register in place.
    if (const CadastroAberto *aberto = CadastroParceiroAberto(cadastro); aberto && aberto->form == form)
        RetiraCadastroParceiro(cadastro);
}

} // namespace kv
