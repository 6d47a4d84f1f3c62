/*
 * Builds the voucher write-off screen: a filter group and a "Dados da Baixa" group above a grid of
 * the vouchers to settle. SelecionarVales gathers the filters into a kv::FiltroBaixaVale, opens a
 * new list through kv::AbreValesABaixar and takes it over in QueryDoc, replacing the previous
 * list. MarcarLinha, MarcarTodos and the F9 routine then edit that list's "check" and "docdpag"
 * cells, and each of them refreshes the counters in StatusLanc afterwards. tbGravarClick passes
 * the list, the register code and the account code to kv::BaixaVales with a document data module
 * created for that one call, and reselects when the write-off reports success.
 */
#include "finance/receivables/TFormBaiVale.h"

#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorSQL.h"
#include "finance/receivables/BaixaVales.h"
#include "finance/receivables/FiltroBaixados.h"
#include "finance/receivables/PainelBaixados.h"
#include "finance/receivables/TDMDoc.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

// Set by whoever opens the screen; the destructor clears it only while it still points at this
// instance.
TFormBaiVale *FormBaiVale = nullptr;

namespace {

// The voucher account's lookup: description, group and side, of the
// accounts a voucher may take.
const char *const kContas =
    "select conta_descricao || ' (' || gc_descricao || ') - ' || case when conta_tipo in ('R','E') then 'Debito' "
    "else 'Credito' end from conta join grupo_conta on gc_id = conta_gc_id where conta_id=:0 and "
    "coalesce(conta_status,'') <> 'I' and contaclassif in ('DESPESA_VENDA','FUNCIONARIO') and conta_tipo not in "
    "('R','E')";

} // namespace

TFormBaiVale::TFormBaiVale(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormBaiVale"));
    SetCaption(QStringLiteral("Baixa de Vales"));
    SetKeyPreview(true);
    resize(1000, 600);
    ToolBar1 = kv::BarraPadrao(this, {}, 72, 36);
    tbGravar = new TToolButton(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"));
    tbGravar->SetHint(QStringLiteral("Baixa Parcelas Efetivadas"));
    // Stays disabled until a selection returns at least one row.
    tbGravar->SetEnabled(false);
    tbSelecionar = new TToolButton(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("&Selecionar"));
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");

    auto *filtro = new TGroupBox(this, QStringLiteral("Filtro"));
    filtro->SetName(QStringLiteral("GroupBoxFiltro"));
    filtro->SetAlign(alTop);
    filtro->SetHeight(120);
    // SelecionarVales reads item 0 as the launch date and any other item as the due date.
    RGData = kv::EscolhaEm(filtro, "RGData", "Data", {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Vencimento")},
                       1, 8, 16, 240, 2);
    DTP1 = kv::DataEm(filtro, "DTP1", 8, 84);
    DTP2 = kv::DataEm(filtro, "DTP2", 126, 84);
    CheckQualquerData = kv::CaixaEm(filtro, "CheckQualquerData", "Qualquer Data", 250, 86, 120);
    // Both the code check and the search only accept collection types whose document kind is 'VL'.
    const kv::CodigoBusca tipo = kv::CodigoComLookup(
        filtro, "EditTCCod", "Tipo de cobrança", 380, 16,
        ProvedorSQL(QStringLiteral("select tcdes from tc where tccod=:0 and tctdoc = 'VL'"),
                    QStringLiteral("select tccod,tcdes from tc where tctdoc = 'VL' and tcdes like :0 order by tcdes")));
    EditTCCod = tipo.codigo;
    EditTCDes = tipo.descricao;
    const kv::CodigoBusca dev = kv::CodigoComLookup(
        filtro, "EditDevCod", "Devedor", 380, 60,
        ProvedorSQL(QStringLiteral("select parfan,pardes from par where parcod=:0"),
                    QStringLiteral("select parcod as Código,parfan as Fantasia,pardes as Razão,parcnpjcpf as CNPJCPF "
                                   "from par where pardes like :0 order by Razão")));
    EditDevCod = dev.codigo;
    EditDevDes = dev.descricao;
    EditValor = kv::TextoFiltroEm(filtro, "EditValor", "Valor", 720, 16, 90);

    auto *baixa = new TGroupBox(this, QStringLiteral("Dados da Baixa"));
    baixa->SetName(QStringLiteral("GroupBoxBaixa"));
    baixa->SetAlign(alTop);
    baixa->SetHeight(64);
    const kv::CodigoBusca caixa =
        kv::CodigoComLookup(baixa, "EditCxCod", "Caixa", 8, 16,
                        ProvedorSQL(QStringLiteral("select cxdes from cx where cxcod=:0"),
                                    QStringLiteral("select cxcod,cxdes from cx where cxdes like :0 order by cxdes")));
    EditCxCod = caixa.codigo;
    EditCxDes = caixa.descricao;
    const kv::CodigoBusca conta = kv::CodigoComLookup(baixa, "EditContaCod", "Conta", 380, 16,
                                              ProvedorSQL(QString::fromLatin1(kContas), QString()));
    EditContaCod = conta.codigo;
    EditContaDes = conta.descricao;

    // With AutoEdit off, typing does not put the list into edit on its own, so the marking
    // routines call Edit and Post themselves.
    DsDoc.AutoEdit = false;
    DBGrid1 = kv::GradeEm(this, "DBGrid1", &DsDoc, 0, 0, 0, 0,
                          {{"check", " "},           {"doctipo", "Tipo"},        {"docdlan", "Dt.Emissão"},
                           {"docdvenc", "Dt.Venc"},  {"docdevparcod", "Cod.Parceiro"}, {"pardes", "Parceiro"},
                           {"cob", "Cob"},           {"docv", "Valor"},          {"valor_pag", "Valor Pag"},
                           {"docdpag", "Dt.Pag"},    {"dias_atraso", "Dias_Atraso"}, {"doctccod", "Cod.Cob"},
                           {"cobranca", "Cobrança"}, {"docsta", "Sta"},          {"docobs", "Observação"}});
    DBGrid1->SetAlign(alClient);
    // Of the cells shown only the mark, the payment date and the observation
    // are typed.
    kv::LigaGradeMarcacao(
        DBGrid1, [this] { MarcarLinha(); }, [this] { MarcarTodos(); }, [this] { AtribuirMesmoValor(); },
        {QStringLiteral("check"), QStringLiteral("docdpag"), QStringLiteral("docobs")});
    // Three panels, filled by MostraContadores: the count of marked rows, their total value and
    // their total paid.
    StatusLanc = kv::BarraEstadoEm(this, {260, 300, 340});
    StatusBar1 = kv::BarraEstadoEm(this, {300});

    tbSelecionar->OnClick = [this](TObject *) { SelecionarVales(); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbAjuda->OnClick = [](TObject *) {};
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *s) { FormShow(s); };
    // Escape asks for confirmation only while a non-empty list is loaded; with no list or an empty
    // one, the key falls through to TeclaForm like any other key.
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        if (k == Qt::Key_Escape && QueryDoc && !QueryDoc->IsEmpty()) {
            // Zeroes the key so nothing after this handler treats it as Escape; the return below
            // keeps it from reaching TeclaForm.
            k = 0;
            if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) == 6)
                Close();
            return;
        }
        TeclaForm(nullptr, k, nullptr, this);
    };

    // The configured default voucher account; only the first row is used (limit 1), code first and
    // description second.
    const QVariantList padrao = RetornaValor(QStringLiteral("select confcontavalecontacod,conta_descricao from conta "
                                                            "join confconta on confcontavalecontacod = conta_id "
                                                            "limit 1"))
                                    .toList();
    // The fields are filled only when the code is a positive number; otherwise the account is left
    // for the user to type.
    if (padrao.value(0).toInt() > 0) {
        EditContaCod->SetText(padrao.value(0).toString());
        EditContaDes->SetText(padrao.value(1).toString());
    }
}

TFormBaiVale::~TFormBaiVale()
{
    if (FormBaiVale == this)
        FormBaiVale = nullptr;
}

void TFormBaiVale::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    // Both ends of the date filter default to today by the server's clock, not the workstation's.
    const QDate hoje = DataHoraServidor().date();
    DTP1->SetDate(hoje);
    DTP2->SetDate(hoje);
    StatusBar1->Panels(0)->SetText(QStringLiteral("[F9] Atribuir mesmo valor para o campo"));
}

void TFormBaiVale::SelecionarVales()
{
    kv::ComAviso([&] {
        kv::FiltroBaixaVale f;
        f.Empresa = CodigoEmpresa;
        f.Cobranca = kv::CodigoDoFiltro(EditTCCod->Text(), QStringLiteral("Tipo de cobrança"));
        f.Devedor = kv::CodigoDoFiltro(EditDevCod->Text(), QStringLiteral("Devedor"));
        f.Valor = EditValor->Text().trimmed();
        // With "Qualquer Data" checked, De and Ate stay unset, so no date range goes into the
        // filter.
        if (!CheckQualquerData->Checked()) {
            f.De = DTP1->Date();
            f.Ate = DTP2->Date();
        }
        f.PorLancamento = RGData->ItemIndex() == 0;
        auto lista = kv::AbreValesABaixar(f);
        // Every new list refuses inserts, so the grid cannot append empty rows.
        lista->BeforeInsert = [](TDataSet *) { Abort(); };
        for (const char *c : {"docv", "valor_pag"})
            lista->FieldByName(QString::fromLatin1(c))->SetDisplayFormat(QStringLiteral("#,#0.00"));
        // The data source is pointed at the new list before the move; moving the unique_ptr keeps
        // the same object, so the pointer stays valid, and the old list is destroyed only after
        // the grid has stopped using it.
        DsDoc.SetDataSet(lista.get());
        QueryDoc = std::move(lista);
        // Resets the title that MarcarTodos uses as its state, so the next click on it marks every
        // row.
        DBGrid1->Columns(0)->Title()->SetCaption(QStringLiteral(" "));
        const bool linhas = !QueryDoc->IsEmpty();
        // An empty result leaves the grid read-only and the save button disabled.
        DBGrid1->SetReadOnly(!linhas);
        tbGravar->SetEnabled(linhas);
        MostraContadores();
    });
}

void TFormBaiVale::MarcarLinha()
{
    if (!QueryDoc || QueryDoc->IsEmpty())
        return;
    const TField *conta = QueryDoc->FieldByName(QStringLiteral("doc_conta_id"));
    // A row needs a positive account id to be marked; a null id or one of zero or less is refused
    // with a message.
    if (conta->IsNull() || conta->AsInteger() <= 0) {
        Mensagem(QStringLiteral("Esse documento não possui uma conta."), 4);
        return;
    }
    QueryDoc->Edit();
    TField *marca = QueryDoc->FieldByName(QStringLiteral("check"));
    // Toggles the mark: marking stamps the server's date at midnight as the payment date, and
    // unmarking clears it.
    if (marca->AsString() != QLatin1String("X")) {
        marca->SetAsString(QStringLiteral("X"));
        QueryDoc->FieldByName(QStringLiteral("docdpag"))->SetAsDateTime(QDateTime(DataHoraServidor().date(), QTime(0, 0)));
    } else {
        marca->SetAsString(QStringLiteral(" "));
        QueryDoc->FieldByName(QStringLiteral("docdpag"))->Clear();
    }
    // On every toggle, an empty document number is filled from the invoice number.
    if (QueryDoc->FieldByName(QStringLiteral("docnum"))->AsString().trimmed().isEmpty())
        QueryDoc->FieldByName(QStringLiteral("docnum"))
            ->SetAsString(QueryDoc->FieldByName(QStringLiteral("doc_notafiscal"))->AsString());
    QueryDoc->Post();
    MostraContadores();
}

void TFormBaiVale::MarcarTodos()
{
    if (!QueryDoc || QueryDoc->IsEmpty())
        return;
    TColumn *coluna = DBGrid1->Columns(0);
    // The title caption holds the state: " " means the next click marks all and sets "X"; "X"
    // means the next click unmarks all and sets " ".
    const bool marcar = coluna->Title()->Caption() != QLatin1String("X");
    coluna->Title()->SetCaption(marcar ? QStringLiteral("X") : QStringLiteral(" "));
    // One timestamp, time of day included, is read once and given to every row.
    const QDateTime agora = DataHoraServidor();
    TField *marca = QueryDoc->FieldByName(QStringLiteral("check"));
    TField *pagamento = QueryDoc->FieldByName(QStringLiteral("docdpag"));
    const TField *conta = QueryDoc->FieldByName(QStringLiteral("doc_conta_id"));
    for (QueryDoc->First(); !QueryDoc->Eof(); QueryDoc->Next()) {
        QueryDoc->Edit();
        if (marcar) {
            // Rows without a positive account get an empty mark, not "X", so they are neither
            // counted nor summed.
            marca->SetAsString(!conta->IsNull() && conta->AsInteger() > 0 ? QStringLiteral("X") : QString());
            pagamento->SetAsDateTime(agora);
        } else {
            marca->SetAsString(QStringLiteral(" "));
            pagamento->Clear();
        }
        QueryDoc->Post();
    }
    // Leaves the cursor on the first row after the walk through the list.
    QueryDoc->First();
    MostraContadores();
}

void TFormBaiVale::AtribuirMesmoValor()
{
    kv::ComAviso([&] {
        // The counters are redrawn only when the routine reports that it changed something.
        if (QueryDoc && kv::AtribuirMesmoValorMarcados(DBGrid1, *QueryDoc, StatusBar1->Panels(0)))
            MostraContadores();
    });
    // Restores the hint every time, whether or not the routine wrote to that panel.
    StatusBar1->Panels(0)->SetText(QStringLiteral("[F9] Atribuir mesmo valor para o campo"));
}

void TFormBaiVale::MostraContadores()
{
    // Counts through ValueAt by 1-based row number, so the grid's cursor does not move; before the
    // first selection the count is zero.
    int quantidade = 0;
    if (QueryDoc) {
        const TField *marca = QueryDoc->FieldByName(QStringLiteral("check"));
        for (int r = 1; r <= QueryDoc->RecordCount(); ++r)
            quantidade += QueryDoc->ValueAt(r, marca).toString() == QLatin1String("X") ? 1 : 0;
    }
    // Sums of the value and paid columns from kv::SomaMarcados; a zero Decimal before the first
    // selection.
    const auto soma = [this](const char *coluna) {
        return QueryDoc ? kv::SomaMarcados(*QueryDoc, coluna) : kv::Decimal();
    };
    StatusLanc->Panels(0)->SetText(QStringLiteral("Qt Documentos selecionados: ") + QString::number(quantidade));
    StatusLanc->Panels(1)->SetText(QStringLiteral("Valor Total Documentos selecionados: ")
                                   + soma("docv").format(u"#,#0.00"));
    StatusLanc->Panels(2)->SetText(QStringLiteral("Valor Total Pago Documentos selecionados: ")
                                   + soma("valor_pag").format(u"#,#0.00"));
}

void TFormBaiVale::tbGravarClick(TObject *)
{
    if (!QueryDoc)
        return;
    try {
        // The data module's owner lives on the stack, so the module lasts only for this write-off.
        QObject dono;
        TDMDoc *modulo = kv::CriaDataModule<TDMDoc>(&dono);
        const bool baixou =
            kv::BaixaVales(modulo, QueryDoc.get(), kv::CodigoDoFiltro(EditCxCod->Text(), QStringLiteral("Caixa")).value_or(0),
                           kv::CodigoDoFiltro(EditContaCod->Text(), QStringLiteral("Conta")).value_or(0));
        // On success the list is reopened with the same filters; on failure it stays as the user
        // left it.
        if (baixou)
            SelecionarVales();
    } catch (const Exception &e) {
        // The list and its marks stay as they were, so the user can correct them and save again.
        Mensagem(e.Message(), 4);
    }
}
