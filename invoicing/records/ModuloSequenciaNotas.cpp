/*
 * Backs the invoice sequence screen with two cached queries: the sequence row (el) and its
 * operation links (eol). Scrolling the sequence reopens the links for its company and layout, and
 * an empty sequence result opens the links of layout 0. LancaOperacao and RemoveOperacao change
 * only the link copy. Gravar applies the sequence first, then rewrites each link to the final
 * layout and applies the links, all in one controller transaction.
 */
#include "invoicing/records/ModuloSequenciaNotas.h"

#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/ValidarCampo.h"
#include "core/TelaDigitada.h"
#include "invoicing/records/ConsultaTabela.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "registers/RotinasCadastros.h"

#include <QVariantList>

namespace sequencianotas {

TField *campo(const TDataSet &ds, const char *nome)
{
    return ds.FieldByName(QString::fromLatin1(nome));
}

bool editando(const TDataSet &ds)
{
    return ds.State() == dsEdit || ds.State() == dsInsert;
}

} // namespace sequencianotas

namespace kv {

ModuloSequenciaNotas::ModuloSequenciaNotas(QObject *dono) : QObject(dono)
{
    setObjectName(QString());
    // The el statement takes the layout as :0 and the company as :1, the opposite of the eol
    // statement below, so whoever opens it must pass the values in that order.
    PreparaConsultaTabela(QueryEL, DsEL, "QueryEL",
                          QStringLiteral("select * from el where ellaycod  = :0 and elempparcod = :1"),
                          QStringLiteral("el"), QStringLiteral("elempparcod;ellaycod"));
    CampoCadastro(QueryEL, QStringLiteral("ellaycod"), ftInteger, 0, QStringLiteral("Layout"), true);
    CampoCadastro(QueryEL, QStringLiteral("elnfnum"), ftInteger, 0, QStringLiteral("Numero"), true);
    CampoCadastro(QueryEL, QStringLiteral("elnfserie"), ftString, 4, QStringLiteral("Serie"), false);
    // The key includes the operation, so each operation linked to a sequence is its own row in the
    // cached copy.
    PreparaConsultaTabela(QueryEOL, DsEOL, "QueryEOL",
                          QStringLiteral("select * \nfrom eol \nwhere eolempparcod =:0 and eollaycod =:1"),
                          QStringLiteral("eol"), QStringLiteral("eolempparcod;eolopnfcod;eollaycod"));
    CampoCadastro(QueryEOL, QStringLiteral("eolopnfcod"), ftInteger, 0, QStringLiteral("Operação"), false);
    CampoCadastro(QueryEOL, QStringLiteral("eol_vende_cpf"), ftFixedChar, 1, QStringLiteral("Vende p/ CPF"), false);
    // A calculated column filled by QueryEOLCalcFields for display; it is not a column of eol.
    QueryEOL.AddField(QStringLiteral("opnfdes"), ftString, fkCalculated, 40)->SetDisplayLabel(QStringLiteral("Descrição"));

    QueryEL.OnNewRecord = [this](TDataSet *d) { QueryELNewRecord(d); };
    QueryEL.BeforePost = [this](TDataSet *d) { QueryELBeforePost(d); };
    QueryEL.AfterScroll = [this](TDataSet *d) { QueryELAfterScroll(d); };
    // Giving up the sequence gives up what was done to its operations.
    QueryEL.AfterCancel = [this](TDataSet *) { QueryEOL.CancelUpdates(); };
    // With no sequence to show, the links open for the current company with layout 0, so a new
    // sequence collects its operations in rows of layout 0 until Gravar gives them the real
    // layout.
    QueryEL.AfterOpen = [this](TDataSet *d) {
        if (d->IsEmpty())
            AbreComValores(QueryEOL, QueryEOL.SQL.Text(), {CodigoEmpresa, 0});
    };
    QueryEOL.OnCalcFields = [this](TDataSet *d) { QueryEOLCalcFields(d); };
}

ModuloSequenciaNotas::~ModuloSequenciaNotas() = default;

int ModuloSequenciaNotas::Layout() const
{
    // A closed or empty query also gives 0.
    return QueryEL.Active() && !QueryEL.IsEmpty() ? sequencianotas::campo(QueryEL, "ellaycod")->AsInteger() : 0;
}

bool ModuloSequenciaNotas::LocalizaOperacao(int operacao)
{
    // A closed working copy counts as not found instead of raising.
    return QueryEOL.Active() && QueryEOL.Locate(QStringLiteral("eolopnfcod"), operacao);
}

void ModuloSequenciaNotas::LancaOperacao(int operacao, const QString &vendeCPF)
{
    using sequencianotas::campo;
    // An existing row is edited in place, so one operation is not added twice to the same
    // sequence.
    if (LocalizaOperacao(operacao))
        QueryEOL.Edit();
    else
        QueryEOL.Append();
    // Layout() is read when posting; for a new sequence it is still 0 and is corrected in Gravar.
    campo(QueryEOL, "eollaycod")->SetAsInteger(Layout());
    campo(QueryEOL, "eolempparcod")->SetAsInteger(CodigoEmpresa);
    campo(QueryEOL, "eolopnfcod")->SetAsInteger(operacao);
    campo(QueryEOL, "eol_vende_cpf")->SetAsString(vendeCPF);
    QueryEOL.Post();
}

void ModuloSequenciaNotas::RemoveOperacao(int operacao)
{
    if (LocalizaOperacao(operacao))
        QueryEOL.Delete();
}

int ModuloSequenciaNotas::OutroLayoutDaOperacao(int operacao) const
{
    // Reads the database, not the working copy: links posted here but not yet saved are not seen,
    // and rows of this sequence's own layout are excluded.
    return RetornaValor(QStringLiteral("select eollaycod from eol where eolempparcod = :0 and eolopnfcod = :1 and "
                                       "eollaycod <> :2"),
                        QVariantList{CodigoEmpresa, operacao, Layout()})
        .toInt();
}

void ModuloSequenciaNotas::Gravar()
{
    using sequencianotas::campo;
    // A save that does not go through gives the sequence and its operations
    // back as typed.
    kv::TelaDigitada digitada(nullptr, {&QueryEL, &QueryEOL});
    TControleTransacao::IniciarTransacao(this);
    try {
        // A sequence still being edited is posted here, so its BeforePost checks run before
        // anything is applied.
        if (sequencianotas::editando(QueryEL))
            QueryEL.Post();
        QueryEL.ApplyUpdates();
        // Operations entered before a new sequence had its layout take it now.
        const int layout = Layout();
        // Example: a new sequence saved with layout 5 finds its operations at layout 0, and each
        // is edited to 5 and posted before the links are applied.
        for (QueryEOL.First(); !QueryEOL.Eof(); QueryEOL.Next())
            if (campo(QueryEOL, "eollaycod")->AsInteger() != layout) {
                QueryEOL.Edit();
                campo(QueryEOL, "eollaycod")->SetAsInteger(layout);
                QueryEOL.Post();
            }
        QueryEOL.ApplyUpdates();
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        // On any failure the transaction is undone and the exception is passed on; CommitUpdates
        // is not reached, so the cached changes stay pending.
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
    // The cached changes are marked as written only after a successful commit, so a failed save
    // can be applied again.
    QueryEL.CommitUpdates();
    QueryEOL.CommitUpdates();
    digitada.Gravada();
}

void ModuloSequenciaNotas::QueryELNewRecord(TDataSet *DataSet)
{
    CodigoLembrado.clear();
    // Layout 0 is refused by BeforePost until a real layout is typed; the company is the current
    // one.
    sequencianotas::campo(*DataSet, "ellaycod")->SetAsInteger(0);
    sequencianotas::campo(*DataSet, "elempparcod")->SetAsInteger(CodigoEmpresa);
}

void ModuloSequenciaNotas::QueryELBeforePost(TDataSet *DataSet)
{
    using sequencianotas::campo;
    // Required fields are checked first, then the layout rules; each layout refusal points at the
    // layout field.
    VerificarCamposObrigatorios(&DsEL);
    // A sequence without a layout would number no operation.
    TField *layout = campo(*DataSet, "ellaycod");
    if (layout->AsInteger() <= 0)
        throw TExcecaoDataSet(QStringLiteral("Informe o layout da sequência de notas fiscais."), layout, true);
    if (!ExisteRegistro(QStringLiteral("select laycod from lay where laycod = :0"), layout->AsInteger()))
        throw TExcecaoDataSet(QStringLiteral("Código \"Layout\" inexistente!"), layout, true);
    // The duplicate check runs only when inserting; an edited sequence is not checked against the
    // others again.
    if (DataSet->State() == dsInsert
        && ExisteRegistro(QStringLiteral("select ellaycod from el where elempparcod = :0 and ellaycod = :1"),
                          QVariantList{campo(*DataSet, "elempparcod")->AsInteger(), layout->AsInteger()}))
        throw TExcecaoDataSet(QStringLiteral("Já existe uma sequência de notas fiscais do layout %1 nesta empresa.")
                                  .arg(layout->AsInteger()),
                              layout, true);
}

void ModuloSequenciaNotas::QueryELAfterScroll(TDataSet *DataSet)
{
    // Company then layout, matching eolempparcod = :0 and eollaycod = :1 of the eol statement.
    AbreComValores(QueryEOL, QueryEOL.SQL.Text(),
                   {sequencianotas::campo(*DataSet, "elempparcod")->AsInteger(),
                    sequencianotas::campo(*DataSet, "ellaycod")->AsInteger()});
}

void ModuloSequenciaNotas::QueryEOLCalcFields(TDataSet *DataSet)
{
    // One lookup by the row's operation code each time the row's calculated fields are computed.
    sequencianotas::campo(*DataSet, "opnfdes")
        ->SetValue(RetornaValor(QStringLiteral(" select opnfdes from opnf where opnfcod = :0"),
                                sequencianotas::campo(*DataSet, "eolopnfcod")->AsInteger()));
}

} // namespace kv
