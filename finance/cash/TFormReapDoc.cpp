/*
 * Loads the current company's cheques receivable with status DR, lets the user mark rows, shows
 * the total of the marked values, and re-presents the marked cheques through
 * kv::ReapresentaCheques. tbSelecionarClick fills the shared query and enables saving. The grid's
 * callbacks toggle a single row (MarcarLinha) or mark every row, and each refreshes the total
 * through mostraTotal. tbGravarClick collects the marked codes, asks for confirmation and, after a
 * successful call, reloads the list.
 */
#include "finance/cash/TFormReapDoc.h"

#include "core/EstadoBotoes.h"
#include "finance/cash/ListaCheques.h"
#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "finance/cash/DevolucaoCheque.h"
#include "finance/receivables/PainelBaixados.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "registers/RotinasCadastros.h"

TFormReapDoc *FormReapDoc = nullptr;

TFormReapDoc::TFormReapDoc(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormReapDoc"));
    SetCaption(QStringLiteral("Reapresentação de Cheques"));
    resize(900, 500);
    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbGravar, "tbGravar"}, {&tbSelecionar, "tbBuscar"}, {nullptr, ""},
                                {&tbAjuda, "tbAjuda"}, {&tbSair, "tbSair"}},
                               60, 36);
    tbSelecionar->SetName(QStringLiteral("tbSelecionar"));
    tbSelecionar->SetCaption(QStringLiteral("&Selecionar"));
    kv::PreparaListaCheques(QueryDoc, DsDoc);
    DBGrid1 = kv::GradeEm(this, "DBGrid1", &DsDoc, 8, 50, 880, 380,
                          {{"check", " "},         {"docdvenc", "DVenc"},   {"tcdes", "Cobrança"},
                           {"docv", "Valor"},      {"docnum", "Documento"}, {"docbancod", "Banco"},
                           {"docag", "Agência"},   {"doccc", "CCorr"},      {"docdesc", "Desc"},
                           {"docjuros", "Juros"},  {"doctdvchcod", "Tipo"}, {"tdvchdes", "Devolução"}});
    kv::LigaGradeMarcacao(
        DBGrid1, [this] { MarcarLinha(); },
        [this] {
            if (QueryDoc.Active() && !QueryDoc.IsEmpty()) {
                kv::MarcaTodosDaLista(QueryDoc, DBGrid1->Columns(0));
                mostraTotal();
            }
        },
        [] {}, {});
    StatusBar1 = kv::BarraEstadoEm(this, {250, 200});
    StatusBar1->Panels(0)->SetText(QStringLiteral("Total Cheques a Reapresentar"));
    tbGravar->OnClick = [this](TObject *) { tbGravarClick(); };
    tbSelecionar->OnClick = [this](TObject *) { tbSelecionarClick(); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *s) { FormShow(s); };
}

TFormReapDoc::~TFormReapDoc()
{
    if (FormReapDoc == this)
        FormReapDoc = nullptr;
}

void TFormReapDoc::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    SetCaption(QStringLiteral("Reapresentação de Cheques - [") + LoginUsuario.toUpper() + QStringLiteral("] - ")
               + RetornaValor(QStringLiteral("select pardes from par where parcod=:0"), CodigoEmpresa).toString().toUpper());
    // Saving stays disabled until a selection has loaded at least one row.
    tbGravar->setEnabled(false);
    mostraTotal();
}

void TFormReapDoc::tbSelecionarClick()
{
    kv::ComAviso([&] {
        // Only the company's own: their history rows are the current
        // company's.
        kv::AbreComValores(
            QueryDoc,
            QStringLiteral("select distinct(doccod),cast('' as char(1)) as check, docsta,docdvenc,docv, docnum,doctccod,"
                           "tcdes,docbancod,docdesc,docjuros,docdpag,docdbai,docag, doccc,docdlan,doctdvchcod,tdvchdes,"
                           "docdsta,docdvenco,docfunparcod from doc join tc on doctccod=tccod left join tdvch on "
                           "doctdvchcod=tdvchcod where doctipo in ('CRC','CRO') and docsta in ('DR') and tctdoc='CH' "
                           "and docempparcod=:0"),
            QVariantList{CodigoEmpresa});
        QueryDoc.FieldByName(QStringLiteral("docv"))->SetDisplayFormat(QStringLiteral("#,#00.00"));
        // Enabled only when the selection returned rows.
        tbGravar->setEnabled(!QueryDoc.IsEmpty());
        mostraTotal();
    });
}

void TFormReapDoc::MarcarLinha()
{
    // Ignored while nothing is loaded.
    if (!QueryDoc.Active() || QueryDoc.IsEmpty())
        return;
    kv::AlternaMarca(QueryDoc);
    mostraTotal();
}

void TFormReapDoc::mostraTotal()
{
    // While the query is closed, an empty Decimal is formatted, so the panel shows a zero total.
    StatusBar1->Panels(1)->SetText(
        (QueryDoc.Active() ? kv::SomaMarcados(QueryDoc, "docv") : kv::Decimal()).format(u"##,#00.00"));
}

void TFormReapDoc::tbGravarClick()
{
    if (!QueryDoc.Active())
        return;
    std::vector<int> marcados;
    // Walks every row of the query, leaving the cursor at its end.
    for (QueryDoc.First(); !QueryDoc.Eof(); QueryDoc.Next())
        if (QueryDoc.FieldByName(QStringLiteral("check"))->AsString() == QLatin1String("X"))
            marcados.push_back(QueryDoc.FieldByName(QStringLiteral("doccod"))->AsInteger());
    // Refused when no row is marked, or when the marked values add up to zero.
    if (marcados.empty() || kv::SomaMarcados(QueryDoc, "docv").isZero()) {
        Mensagem(QStringLiteral("Selecione ao menos um documento."), 8);
        return;
    }
    // Any answer other than 6 stops the re-presentation.
    if (Mensagem(QStringLiteral("Número de documentos a reapresentar: %1. Prosseguir reapresentação?")
                     .arg(marcados.size()),
                 16)
        != 6)
        return;
    // The list is reloaded only when the call succeeds, so the user sees the remaining DR cheques.
    if (kv::ComAviso([&] { kv::ReapresentaCheques(marcados, DataHoraServidor()); }))
        tbSelecionarClick();
}
