/*
 * Saving services for the product screens, all working over one TDMProduto. The base class holds
 * the shared steps: writing packagings with new codes, generating barcodes, the transaction
 * wrapper and the product search. Three subclasses drive the main register, the alternative
 * packagings and the alternative suppliers. Each Gravar validates, posts pending edits and then
 * runs its writes through GravarEmTransacao, which commits the cached datasets only after the
 * database transaction is confirmed. SemFiltro lifts a dataset's filter so that checks and writes
 * see every row, not only those the screen shows.
 */
#include "registers/TServicoProdutoBase.h"

#include "core/DialogosBusca.h"
#include "core/RotinasGravacao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/ValidarCampo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "registers/RegrasProduto.h"
#include "registers/RotinasCadastros.h"
#include "registers/TDMProduto.h"
#include "registers/TServicoProdutoEmpresa.h"

namespace {

// The dataset's filter off while it lives, then back as it was.
class SemFiltro
{
public:
    // The filter state is read before it is cleared, so the destructor restores exactly what was
    // there. DisableControls stops bound controls from following the scans.
    explicit SemFiltro(TDataSet *ds) : m_ds(ds), m_filtrado(ds->Filtered())
    {
        m_ds->DisableControls();
        m_ds->SetFiltered(false);
    }
    ~SemFiltro()
    {
        // Undoes the constructor's steps in reverse order.
        m_ds->SetFiltered(m_filtrado);
        m_ds->EnableControls();
    }
    // Not copyable, so the filter is restored exactly once.
    SemFiltro(const SemFiltro &) = delete;
    SemFiltro &operator=(const SemFiltro &) = delete;

private:
    TDataSet *m_ds;
    bool m_filtrado;
};

// The barcode check of every packaging of the product, whatever the filter.
void ValidarCodigosBarras(TDMProduto *dm)
{
    // Without the lift, packagings hidden by the screen's filter would escape the barcode check.
    // ValidarCodigoBarras works on QUVE's current row, which the loop moves over.
    SemFiltro semFiltro(&dm->QUVE);
    for (dm->QUVE.First(); !dm->QUVE.Eof(); dm->QUVE.Next())
        dm->ValidarCodigoBarras();
}

// Only a row in insert or edit is posted; a dataset in browse is left alone.
void postaPendente(TDataSet *ds)
{
    if (ds->State() == dsInsert || ds->State() == dsEdit)
        ds->Post();
}

TField *campo(TDataSet *ds, const char *nome)
{
    return ds->FieldByName(QString::fromLatin1(nome));
}

} // namespace

TServicoProdutoBase::TServicoProdutoBase(TDMProduto *dm) : m_dm(dm) {}

TServicoProdutoBase::~TServicoProdutoBase() = default;

void TServicoProdutoBase::GravarEmbalagens()
{
    TQuery &uve = m_dm->QUVE;
    // Nothing pending means no write and no sequence values taken.
    if (!uve.UpdatesPending())
        return;
    {
        SemFiltro semFiltro(&uve);
        for (uve.First(); !uve.Eof(); uve.Next()) {
            // Rows with a code of 1 or more already exist. Any other row takes the next value of
            // uve_uvecod_seq and the product's current code.
            if (campo(&uve, "uvecod")->AsInteger() >= 1)
                continue;
            uve.Edit();
            campo(&uve, "uvecod")->SetValue(RetornaValor(QStringLiteral("select nextval('uve_uvecod_seq') ")));
            // Read from QPro after its ApplyUpdates in the callers, so a new product's packagings
            // carry the code it was saved with.
            campo(&uve, "uveprocod")->SetAsInteger(campo(&m_dm->QPro, "procod")->AsInteger());
            uve.Post();
        }
    }
    // Applied once the block has restored the filter, and covers the hidden rows just coded as
    // well.
    uve.ApplyUpdates();
}

void TServicoProdutoBase::GerarCodigosBarras()
{
    // When the company's configuration returns "S", nothing is generated here.
    if (RetornaValor(QStringLiteral("select confgerarcodbarauto from conf where confempparcod = :0"), CodigoEmpresa)
            .toString() == QLatin1String("S"))
        return;
    kv::PreencheCodigosBarrasVazios();
}

void TServicoProdutoBase::GravarEmTransacao(const std::function<void()> &corpo, const QList<TDataSet *> &escritas)
{
    // corpo runs inside the transaction. Any exception rolls back and is passed on, leaving the
    // cached changes pending.
    TControleTransacao::IniciarTransacao(this);
    try {
        corpo();
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
    // The caches are cleared only after the commit, so a rolled-back save can be retried with the
    // same edits.
    for (TDataSet *ds : escritas)
        ds->CommitUpdates();
    // Rerun so the screen's details follow the saved product.
    m_dm->QProAfterScroll(&m_dm->QPro);
}

QString TServicoProdutoBase::SQLBuscaProduto()
{
    // The company is the session's integer, never typed text.
    return QStringLiteral("select procod,prodes as descricao,uvedes as Embalagem,       marcasdes as Marca,proref as "
                          "Ref,       proncm as NCM, fpecodproforn as Cod_Fornecedor, uvecodbar as Cod_Barras from pro  "
                          "    join est    on estprocod    = procod      join marcas on promarcascod = marcascod      "
                          "left join uve on uveprocod = procod and                       uvetipo = 'P'             left "
                          "join fpe on fpeprocod = procod                           and fpeempparcod = estempparcod    "
                          "                   and fpetipo = 'P'        where estempparcod = ") +
           QString::number(CodigoEmpresa) + QStringLiteral(" and       prodes like :0 order by prodes");
}

bool TServicoProdutoBase::BuscarProduto()
{
    // True only when a product was chosen; the callers filter details only then.
    return Pesquisa(SQLBuscaProduto(), &m_dm->DsPro, nullptr, true);
}

void TServicoCRUDProduto::Buscar()
{
    if (!BuscarProduto())
        return;
    DM()->FiltrarEmbalagensPrincipais();
    DM()->FiltrarFornecedoresPrincipais();
}

void TServicoCRUDProduto::Novo()
{
    TDMProduto *dm = DM();
    // Each dataset is opened if needed before its insert, so the screen starts with one blank row
    // in each.
    if (!dm->QPro.Active())
        dm->QPro.Open();
    dm->QPro.Insert();
    for (TQuery *q : {&dm->QEst, &dm->QUVE, &dm->QFPE}) {
        if (!q->Active())
            q->Open();
        q->Insert();
    }
}

void TServicoCRUDProduto::Alterar()
{
    TDMProduto *dm = DM();
    dm->QPro.Edit();
    // Packagings and suppliers get a blank row when empty, otherwise their current row goes into
    // edit. QEst is not touched.
    for (TQuery *q : {&dm->QUVE, &dm->QFPE}) {
        if (q->IsEmpty())
            q->Insert();
        else
            q->Edit();
    }
}

void TServicoCRUDProduto::Gravar()
{
    TDMProduto *dm = DM();
    bool principal = false;
    // Only the rows the current filter leaves visible are checked, and the loop stops at the first
    // one of type 'P'.
    for (int i = 1; i <= kv::LinhasVisiveis(&dm->QUVE) && !principal; ++i)
        principal = dm->QUVE.ValueAt(i, campo(&dm->QUVE, "uvetipo")).toString() == QLatin1String("P");
    if (!principal)
        throw Exception(QStringLiteral("É necessário pelo menos uma embalagem principal."));
    ValidarCampo::DataSetNaoVazio(&dm->QFPE, QStringLiteral("Informe pelo menos um fornecedor para este produto."));
    dm->ValidarCodigoBarras();
    VerificarCamposObrigatorios(&dm->DsUVE);
    VerificarCamposObrigatorios(&dm->DsFPE);
    // Details are posted before the product so that every pending row reaches ApplyUpdates.
    postaPendente(&dm->QFPE);
    postaPendente(&dm->QUVE);
    postaPendente(&dm->QPro);

    // Both values are read before the save, because ApplyUpdates changes QPro's status and the
    // duplicate handler needs what was typed.
    const int codigoDigitado = campo(&dm->QPro, "procod")->AsInteger();
    const bool novo = dm->QPro.UpdateStatus() == usInserted;
    TField *procod = campo(&dm->QPro, "procod");
    try {
        GravarEmTransacao(
            [&] {
                // The checks against other products run again under the
                // lock, so two workstations cannot both pass them.
                kv::TravaGravacaoProdutos();
                dm->ValidarDescricoes();
                ValidarCodigosBarras(dm);
                // The product is applied first, so the details below can be keyed by procod.
                dm->QPro.ApplyUpdates();
                GravaDetalheComChave(&dm->QCB, procod, campo(&dm->QCB, "cbprocod"));
                GravaDetalheComChave(&dm->QEst, procod, campo(&dm->QEst, "estprocod"));
                {
                    // Supplier rows hidden by the screen's filter are keyed and written too.
                    SemFiltro semFiltro(&dm->QFPE);
                    GravaDetalheComChave(&dm->QFPE, procod, campo(&dm->QFPE, "fpeprocod"));
                }
                GravaDetalheComChave(&dm->QProCorte, procod, campo(&dm->QProCorte, "procorteprincprocod"));
                GravaDetalheComChave(&dm->QProConversao, procod, campo(&dm->QProConversao, "proconvertprocod"));
                GravarEmbalagens();
                GerarCodigosBarras();
                // Runs inside the same transaction, so a failure while replicating undoes the
                // whole save.
                TServicoProdutoEmpresa(dm, CodigoEmpresa).ReplicarParaEmpresas();
            },
            {&dm->QPro, &dm->QCB, &dm->QEst, &dm->QFPE, &dm->QProCorte, &dm->QProConversao, &dm->QUVE});
    } catch (const EDBEngineError &e) {
        // A typed code another workstation took meanwhile: the product keeps
        // what was typed and the user is told as the post would have.
        if (novo && e.SqlState() == QLatin1String("23505") &&
            ExisteRegistro(QStringLiteral("select procod from pro where procod = :0"), codigoDigitado))
            throw Exception(kv::MensagemCodigoProdutoUsado(
                RetornaValor(QStringLiteral("select prodes from pro where procod = :0"), codigoDigitado).toString()));
        // Any other database error reaches the caller unchanged. 23505 is PostgreSQL's
        // unique-violation state.
        throw;
    }
}

void TServicoCRUDProdutoUVE::Buscar()
{
    if (BuscarProduto())
        DM()->FiltrarEmbalagensAlternativas();
}

void TServicoCRUDProdutoUVE::Alterar()
{
    DM()->QPro.Edit();
}

void TServicoCRUDProdutoUVE::Gravar()
{
    TDMProduto *dm = DM();
    // An empty packaging list is rejected before any posting.
    if (dm->QUVE.IsEmpty())
        throw Exception(QStringLiteral("Informe a(s) embalagem(s) Alternativas deste produto."));
    dm->ValidarCodigoBarras();
    VerificarCamposObrigatorios(&dm->DsUVE);
    postaPendente(&dm->QUVE);
    postaPendente(&dm->QPro);
    // Only QUVE is committed; QPro was posted here but is not applied.
    GravarEmTransacao(
        [&] {
            // Another workstation may be storing the same barcode: the check
            // runs again under the products' save lock.
            kv::TravaGravacaoProdutos();
            ValidarCodigosBarras(dm);
            GravarEmbalagens();
            GerarCodigosBarras();
        },
        {&dm->QUVE});
}

void TServicoCRUDProdutoFPE::Buscar()
{
    if (BuscarProduto())
        DM()->FiltrarFornecedoresAlternativos();
}

void TServicoCRUDProdutoFPE::Alterar()
{
    DM()->QPro.Edit();
}

void TServicoCRUDProdutoFPE::Gravar()
{
    TDMProduto *dm = DM();
    if (dm->QFPE.IsEmpty())
        throw Exception(QStringLiteral("Informe o(s) fornecedor(s) Alternativo(s) deste produto."));
    VerificarCamposObrigatorios(&dm->DsFPE);
    postaPendente(&dm->QFPE);
    postaPendente(&dm->QPro);
    GravarEmTransacao(
        [&] {
            SemFiltro semFiltro(&dm->QFPE);
            // Every supplier row, filtered or not, takes the product's code as its key.
            GravaDetalheComChave(&dm->QFPE, campo(&dm->QPro, "procod"), campo(&dm->QFPE, "fpeprocod"));
        },
        {&dm->QFPE});
}
