/*
 * Implements the fiscal operation data module: field setup, defaults, the save checks, and the
 * writing of the operation with its layout link. The open and scroll handlers keep the link query
 * on the operation shown and the current company. Posting the operation runs AfterPost, which
 * applies both queries in the transaction controller, and deleting works the same way through
 * AfterDelete. When this module opened the transaction itself, it settles the cached rows after a
 * commit or puts them back in editing after a rollback. When it joined a transaction already open,
 * the caller does that with ConfirmaGravacao or VoltaAEditar.
 */
#include "invoicing/records/TDMOpnf.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/ValidarCampo.h"
#include "invoicing/records/ConsultaTabela.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "registers/RotinasCadastros.h"

#include <QVariantList>

namespace dmopnf {

TField *campo(const TDataSet &ds, const char *nome)
{
    return ds.FieldByName(QString::fromLatin1(nome));
}

// Values are compared as trimmed text, so padding of fixed-width columns is not seen as a change.
QString texto(const QVariant &valor)
{
    return valor.toString().trimmed();
}

bool editando(const TDataSet &ds)
{
    return ds.State() == dsEdit || ds.State() == dsInsert;
}

// The row was read from the database (not a new one, even after a failed
// save put it back in editing).
bool armazenado(const TDataSet &ds)
{
    // Three conditions: not inserting, a row present, and not a cached insert still waiting to be
    // written.
    return ds.State() != dsInsert && !ds.IsEmpty() && ds.UpdateStatus() != usInserted;
}

// A stored value the user changed is put back and refused on its field.
void recusaMudanca(TDataSet &ds, TField *f, const QString &mensagem)
{
    // A new row, or a field whose trimmed text equals its old value, passes untouched.
    if (!armazenado(ds) || texto(f->Value()) == texto(f->OldValue()))
        return;
    // The dataset is put in editing first so the old value can be written back into the field
    // before refusing.
    if (!editando(ds))
        ds.Edit();
    f->SetValue(f->OldValue());
    throw TExcecaoDataSet(mensagem, f, true);
}

// One column's registration: its type, its size (0 where none applies), its label and whether
// saving requires it.
struct CampoOperacao {
    const char *nome;
    TFieldType tipo;
    int tamanho;
    const char *rotulo;
    bool obrigatorio;
};

// The columns the rules and the screen's checks read; the others come as the
// statement gives them.
const CampoOperacao kCamposOperacao[] = {
    {"opnfcod", ftInteger, 0, "Código", true},
    {"opnfdes", ftString, 40, "Descrição", true},
    {"opnfnat", ftFixedChar, 2, "Natureza da Operação", true},
    {"opnftopnfcod", ftFixedChar, 2, "Tipo de Operação", true},
    {"opnftrat", ftFixedChar, 1, "Rateio", false},
    {"opnfsta", ftFixedChar, 2, "Status", false},
    {"opnfesp", ftFixedChar, 4, "Espécie", true},
    {"opnf_conta_id", ftInteger, 0, "Conta", true},
    {"opnf_cc_id", ftInteger, 0, "Centro de Custo", false},
    {"opnfcfop", ftString, 1, "Utilizar C.F.O.P.s", false},
    {"opnfcfopcode", ftInteger, 0, "C.F.O.P. Estadual", false},
    {"opnfcfopcodi", ftInteger, 0, "C.F.O.P. InterEstadual", false},
    {"opnfcfopcodincontricms", ftInteger, 0, "C.F.O.P. InterEstadual para cliente não  contribuinte", false},
    {"opnfgt", ftString, 1, "Utilizar Grupos de Tributação", false},
    {"opnfgtcode", ftInteger, 0, "Grupo de Tributacão Estadual", false},
    {"opnfgtcodi", ftInteger, 0, "Grupo de Tributação InterEstadual", false},
};

} // namespace dmopnf

TDMOpnf::TDMOpnf(QObject *dono) : QObject(dono)
{
    using namespace dmopnf;
    // Several screens may hold one module each.
    setObjectName(QString());

    // The operation is read by its code alone; the link is read by operation and company, so each
    // company keeps its own layout for the operation.
    kv::PreparaConsultaTabela(QOpnf, DsOPNF, "QOpnf", QStringLiteral("select *\nfrom opnf\nwhere opnfcod=:0"),
                              QStringLiteral("opnf"), QStringLiteral("opnfcod"));
    for (const CampoOperacao &c : kCamposOperacao)
        kv::CampoCadastro(QOpnf, QString::fromLatin1(c.nome), c.tipo, c.tamanho, QString::fromUtf8(c.rotulo),
                          c.obrigatorio);
    kv::PreparaConsultaTabela(QEOL, DsEOL, "QEOL",
                              QStringLiteral("select *\nfrom eol\nwhere eolopnfcod = :0 and eolempparcod = :1"),
                              QStringLiteral("eol"), QStringLiteral("eolempparcod;eolopnfcod"));
    // The layout is required, so an operation cannot be saved without a layout for the current
    // company.
    kv::CampoCadastro(QEOL, QStringLiteral("eollaycod"), ftInteger, 0, QStringLiteral("Layout"), true);
    kv::CampoCadastro(QEOL, QStringLiteral("eol_vende_cpf"), ftFixedChar, 1, QStringLiteral("Vende p/ CPF"), false);

    QOpnf.OnNewRecord = [this](TDataSet *d) { QOpnfNewRecord(d); };
    QOpnf.AfterScroll = [this](TDataSet *d) { QOpnfAfterScroll(d); };
    // Opened empty (no operation yet), the link is empty too.
    QOpnf.AfterOpen = [this](TDataSet *d) {
        if (d->IsEmpty())
            kv::AbreComValores(QEOL, QEOL.SQL.Text(), {0, CodigoEmpresa});
    };
    QOpnf.BeforePost = [this](TDataSet *d) { QOpnfBeforePost(d); };
    QOpnf.AfterPost = [this](TDataSet *d) { QOpnfAfterPost(d); };
    QOpnf.BeforeDelete = [this](TDataSet *d) { QOpnfBeforeDelete(d); };
    QOpnf.AfterDelete = [this](TDataSet *d) { QOpnfAfterDelete(d); };
    // Giving up the operation gives up its link too.
    QOpnf.AfterCancel = [this](TDataSet *) { QEOL.Cancel(); };
}

TDMOpnf::~TDMOpnf() = default;

void TDMOpnf::Novo()
{
    // The insert scrolls to the new row, which reopens the link empty.
    if (!QOpnf.Active())
        QOpnf.Open();
    QOpnf.Insert();
    // The link row is inserted alongside the operation; its company and operation code are filled
    // in only in AfterPost.
    QEOL.Insert();
}

void TDMOpnf::Alterar()
{
    QOpnf.Edit();
    QEOL.Edit();
}

void TDMOpnf::ConfirmaGravacao()
{
    // Marks the cached changes of both queries as stored, so a later ApplyUpdates does not write
    // them again.
    QOpnf.CommitUpdates();
    QEOL.CommitUpdates();
}

void TDMOpnf::VoltaAEditar()
{
    // Only open, non-empty datasets that are not already being edited are put back in editing.
    for (TDataSet *ds : {static_cast<TDataSet *>(&QOpnf), static_cast<TDataSet *>(&QEOL)})
        if (ds->Active() && !ds->IsEmpty() && !dmopnf::editando(*ds))
            ds->Edit();
}

void TDMOpnf::QOpnfNewRecord(TDataSet *DataSet)
{
    using dmopnf::campo;
    // Code 0 is a placeholder that the save refuses, so the user must type a real code.
    campo(*DataSet, "opnfcod")->SetAsInteger(0);
    campo(*DataSet, "opnftipoemissaonf")->SetAsString(QStringLiteral("T"));
    campo(*DataSet, "opnfnat")->SetAsString(QStringLiteral("E"));
    campo(*DataSet, "opnfesp")->SetAsString(QStringLiteral("NF"));
    // These flags all start as 'N', so a new operation uses neither its own CFOPs nor its own tax
    // groups, and the save's CFOP and tax group checks do not apply until the user sets them to
    // 'S'.
    for (const char *nao : {"opnfcv", "opnfcpr", "opnfcped", "opnfcfop", "opnfgt", "opnfusaentregafutura",
                            "opnfusaipinoicms", "opnfdispfv", "opnfestpend", "opnfnaovalidanfentrada"})
        campo(*DataSet, nao)->SetAsString(QStringLiteral("N"));
}

void TDMOpnf::QOpnfAfterScroll(TDataSet *DataSet)
{
    // Operation code then company, matching eolopnfcod = :0 and eolempparcod = :1.
    kv::AbreComValores(QEOL, QEOL.SQL.Text(),
                       {dmopnf::campo(*DataSet, "opnfcod")->AsInteger(), CodigoEmpresa});
}

void TDMOpnf::QOpnfBeforePost(TDataSet *DataSet)
{
    using namespace dmopnf;
    // Both required-field checks run before any database lookup.
    VerificarCamposObrigatorios(&DsOPNF);
    VerificarCamposObrigatorios(&DsEOL);

    TField *codigo = campo(*DataSet, "opnfcod");
    if (codigo->IsNull() || codigo->AsInteger() == 0)
        throw TExcecaoDataSet(QStringLiteral("É necessário preencher o Número da Operação com um valor maior que zero."),
                              codigo, true);
    // Example: editing operation 10 without changing its code skips the lookup; changing it to 12
    // looks for an operation 12 and refuses if one exists.
    if ((!armazenado(*DataSet) || codigo->AsInteger() != codigo->OldValue().toInt())
        && ExisteRegistro(QStringLiteral("select opnfcod from opnf where opnfcod=:0"), codigo->AsInteger()))
        throw TExcecaoDataSet(QStringLiteral("Código de Operação da Nota Fiscal já cadastrado."), codigo, true);

    if (texto(campo(*DataSet, "opnfcfop")->Value()) == QLatin1String("S")
        && (campo(*DataSet, "opnfcfopcode")->IsNull() || campo(*DataSet, "opnfcfopcodi")->IsNull()))
        throw TExcecaoDataSet(QStringLiteral("Informe os C.F.O.P.s da Operação da Nota Fiscal."),
                              campo(*DataSet, "opnfcfopcode"), true);
    if (texto(campo(*DataSet, "opnfgt")->Value()) == QLatin1String("S")
        && (campo(*DataSet, "opnfgtcode")->IsNull() || campo(*DataSet, "opnfgtcodi")->IsNull()))
        throw TExcecaoDataSet(QStringLiteral("Informe os Grupos de Tributações da Operação da Nota Fiscal."),
                              campo(*DataSet, "opnfgtcode"), true);
    const QString tipo = texto(campo(*DataSet, "opnftopnfcod")->Value());
    TField *rateio = campo(*DataSet, "opnftrat");
    // Types other than 'SE' and 'CF' may leave the split blank.
    if ((tipo == QLatin1String("SE") || tipo == QLatin1String("CF")) && texto(rateio->Value()).isEmpty())
        throw TExcecaoDataSet(QStringLiteral("Informe o tipo de rateio."), rateio, true);

    // Invoices already numbered and printed under the operation's status and
    // layout must keep them.
    if (armazenado(*DataSet)
        && RetornaValor(QStringLiteral("select count(nfnum) from nf where nfopnfcod=:0 and nfsta <>'EX'"),
                        codigo->OldValue())
                   .toInt()
               > 0) {
        recusaMudanca(*DataSet, campo(*DataSet, "opnfsta"),
                      QStringLiteral("Essa operação já possui notas faturadas. O Status não pode ser alterado."));
        // The link's layout is compared with its own old value in QEOL, not with a value in the
        // operation row.
        recusaMudanca(QEOL, campo(QEOL, "eollaycod"),
                      QStringLiteral("Essa operação já possui notas faturadas. O Layout não pode ser alterado."));
    }
}

void TDMOpnf::QOpnfAfterPost(TDataSet *)
{
    using dmopnf::campo;
    // The module owns the transaction only when none was open already, and Dono tells which case
    // applies; only the owner settles the cached rows below.
    TControleTransacao::IniciarTransacao(this);
    const bool dono = TControleTransacao::Dono() == this;
    try {
        // The operation is applied before the link, since the link carries its code.
        QOpnf.ApplyUpdates();
        // The link may still be in insert or edit from Novo or Alterar; otherwise it is edited so
        // its keys can be set.
        if (!dmopnf::editando(QEOL))
            QEOL.Edit();
        campo(QEOL, "eolempparcod")->SetAsInteger(CodigoEmpresa);
        // The link takes the code as posted, so a changed operation code moves the link with it.
        campo(QEOL, "eolopnfcod")->SetValue(campo(QOpnf, "opnfcod")->Value());
        QEOL.Post();
        QEOL.ApplyUpdates();
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        // Only the owner puts the rows back in editing; a caller whose transaction was joined does
        // it itself through VoltaAEditar.
        if (dono)
            VoltaAEditar();
        throw;
    }
    if (dono)
        ConfirmaGravacao();
}

void TDMOpnf::QOpnfBeforeDelete(TDataSet *DataSet)
{
    const QVariant codigo = dmopnf::campo(*DataSet, "opnfcod")->Value();
    // Either use raises the refusal before anything is deleted; each lookup stops at the first
    // invoice or expense row found.
    kv::RecusaSeUtilizado(QStringLiteral("select nfnum from nf where nfopnfcod= :0 limit 1"), codigo,
                          QStringLiteral("Exclusão Rejeitada. Operação da Nota está sendo utilizada em Notas Fiscais!"));
    kv::RecusaSeUtilizado(
        QStringLiteral("select nfodopnfcod from nfod where nfodopnfcod= :0 limit 1"), codigo,
        QStringLiteral("Exclusão Rejeitada. Operação da Nota está sendo utilizada em Outras Despesas da Nota Fiscal!"));
}

void TDMOpnf::QOpnfAfterDelete(TDataSet *)
{
    TControleTransacao::IniciarTransacao(this);
    const bool dono = TControleTransacao::Dono() == this;
    try {
        // The operation's deletion is applied first; the link is deleted only when the current
        // company has one.
        QOpnf.ApplyUpdates();
        if (!QEOL.IsEmpty()) {
            QEOL.Delete();
            QEOL.ApplyUpdates();
        }
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        if (dono) {
            // The operation stays on the screen as it is in the database.
            QOpnf.CancelUpdates();
            QEOL.CancelUpdates();
        }
        throw;
    }
    if (dono)
        ConfirmaGravacao();
}
