// The retail and approval screens after the post, and their print: the
// settlement tab of the retail screen over its window-less lists
// (EfetivacaoPedidoPV), and "Imprimir" over ImpressaoPedidoPV. Kept apart
// from the screen's construction so that each part reads on its own.

#include "sales/orders/varejo/TelaPedidoVarejo.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/PerguntaTexto.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TextoControles.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/orders/ChecagemPedido.h"
#include "sales/orders/RotinasPedido.h"

namespace efetivacaotelapv {

struct ColunaEf {
    const char *campo;
    const char *titulo;  // null: the field's label
    bool visivel;
    bool somenteLeitura;
};

// Columns are added in list order, so a column's position in the list is the index that the grid
// handlers test. In DBGridCPRPG, position 5 is cprpgtccod and position 6 is its description tcdes.
void colunasEf(TDBGrid *grade, std::initializer_list<ColunaEf> colunas)
{
    for (const ColunaEf &c : colunas) {
        TColumn *coluna = grade->AddColumn(QString::fromLatin1(c.campo));
        // An empty title ("") blanks the caption, while a null title leaves the caption untouched.
        if (c.titulo)
            coluna->Title()->SetCaption(QString::fromUtf8(c.titulo));
        coluna->SetVisible(c.visivel);
        coluna->SetReadOnly(c.somenteLeitura);
    }
}

// Builds a 940-pixel-wide bar at height y whose panels alternate between 90 and 150 pixels. With 5
// panels the widths are 90, 150, 90, 150, 90.
TStatusBar *barraEf(QWidget *pai, const char *nome, int y, int paineis)
{
    auto *barra = new TStatusBar(pai);
    barra->SetName(QString::fromLatin1(nome));
    barra->setSizeGripEnabled(false);
    barra->setGeometry(8, y, 940, 20);
    for (int i = 0; i < paineis; ++i)
        barra->AddPanel(i % 2 ? 150 : 90);
    return barra;
}

// Returns null when the grid has no column at that position, or when the column has no field.
TField *colunaEf(TDBGrid *grade, int posicao)
{
    TColumn *c = grade->Columns(posicao);
    return c ? c->Field() : nullptr;
}

} // namespace efetivacaotelapv

using namespace efetivacaotelapv;

namespace kv {

// Every variation gets the print object: its first flag is true off the retail screen and its
// second only on the coupon (ECF) screen. Only the retail screen goes on to build the settlement
// tab, its lists and its bars.
void TelaPedidoVarejo::ligaPosGravacao()
{
    Impressao = std::make_unique<ImpressaoPedidoPV>(Variacao.tela != TelaPV::Varejo, Variacao.tela == TelaPV::ECF);
    if (Variacao.tela != TelaPV::Varejo)
        return;
    Efetivacao = std::make_unique<EfetivacaoPedidoPV>();
    QWidget *aba = TabEfetivacao;
    // The installments grid spans 90 to 250 with StatusBar2 right below it. The documents grid
    // spans 276 to 436, with StatusBar3 and StatusBar4 stacked under it.
    DBGridCPRPG->setGeometry(8, 90, 940, 160);
    StatusBar2 = barraEf(aba, "StatusBar2", 252, 5);
    DBGridDoc->setGeometry(8, 276, 940, 160);
    StatusBar3 = barraEf(aba, "StatusBar3", 438, 7);
    StatusBar4 = barraEf(aba, "StatusBar4", 462, 5);
    DBGridCPRPG->SetDataSource(&Efetivacao->DSCPRPG);
    // The order of these entries is load-bearing. The code columns 5 (cprpgtccod) and 13
    // (cpr_conta_id) must sit just before their descriptions, because the lookups fill the
    // description at position + 1.
    colunasEf(DBGridCPRPG, {{"check", "", true, true},
                            {"cprpgdvenc", "D.Venc", true, false},
                            {"cprdocnum", "Nota Fiscal", true, true},
                            {"Devdes", "Parceiro", false, true},
                            {"DevFan", nullptr, false, true},
                            {"cprpgtccod", "Cob.", true, false},
                            {"tcdes", nullptr, true, true},
                            {"cprpgdpag", "Dt. Pag.", true, false},
                            {"cprpgv", nullptr, true, true},
                            {"cprpgnumdoc", "Núm. Doc", true, false},
                            {"cprpgbancod", "Banco", true, false},
                            {"cprpgag", nullptr, true, false},
                            {"cprpgcc", "Conta. Corr.", true, false},
                            {"cpr_conta_id", "Conta", false, false},
                            {"ContaDes", ".", false, true},
                            {"cprpgnn", "Nosso Num.", true, false},
                            {"cprdevparcod", "Cod.Parceiro", false, true},
                            {"cprtipo", nullptr, false, true},
                            {"cprrcaparcod", "Cod. Rca", false, true}});
    DBGridDoc->SetDataSource(&Efetivacao->DsDoc);
    // The code columns 1 (doctccod), 8 (docbancod) and 14 (doc_conta_id) each sit just before
    // their descriptions at 2, 9 and 15, which the exit and search handlers fill.
    colunasEf(DBGridDoc, {{"docdvenc", nullptr, true, false},
                          {"doctccod", "Cod.Cob", true, false},
                          {"cobranca", nullptr, true, true},
                          {"docv", nullptr, true, false},
                          {"doclanccredcli", "Lanc. Crédito", true, false},
                          {"docbaicredcli", "Bai. Crédito", true, false},
                          {"doc_notafiscal", "N.Fiscal", true, false},
                          {"docnum", "Doc/Cheque", true, false},
                          {"docbancod", "Cod.Banco", true, false},
                          {"banco", nullptr, true, true},
                          {"docag", nullptr, true, false},
                          {"doccc", nullptr, true, false},
                          {"docnn", nullptr, true, false},
                          {"doc_cart_codigo", nullptr, false, false},
                          {"doc_conta_id", "Cod.Conta", false, false},
                          {"Conta", "Des.Conta", false, true},
                          {"doc_arq_remessa", "Arq.Remessa", false, false}});
    // Efetivacao calls this back whenever its panel texts change, so the three bars follow the
    // lists without polling.
    Efetivacao->PaineisAlterados = [this] { mostraPaineisEfetivacao(); };
    // The settlement save button is enabled only while the installments query is open and has a
    // current row.
    Efetivacao->QueryCPRPG.AfterScroll = [this](TDataSet *p) { tbGravarEf->SetEnabled(p->Active() && !p->IsEmpty()); };
    tbGravarEf->OnClick = [this](TObject *s) { tbGravarEfClick(s); };
    DBGridCPRPG->OnDblClick = [this](TObject *s) { DBGridCPRPGDblClick(s); };
    DBGridCPRPG->OnTitleClick = [this](TColumn *c) { DBGridCPRPGTitleClick(c); };
    DBGridCPRPG->OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { DBGridCPRPGKeyDown(s, k, shift); };
    DBGridCPRPG->OnKeyPress = [this](TObject *s, QChar &k) { DBGridCPRPGKeyPress(s, k); };
    DBGridCPRPG->OnColEnter = [this](TObject *s) { DBGridCPRPGColEnter(s); };
    DBGridCPRPG->OnColExit = [this](TObject *s) { DBGridCPRPGColExit(s); };
    DBGridDoc->OnColEnter = [this](TObject *s) { DBGridDocColEnter(s); };
    DBGridDoc->OnColExit = [this](TObject *s) { DBGridDocColExit(s); };
    DBGridDoc->OnKeyPress = [this](TObject *s, QChar &k) { DBGridDocKeyPress(s, k); };
    // Fills the bars once at build time, before any order has been opened.
    mostraPaineisEfetivacao();
}

void TelaPedidoVarejo::mostraPaineisEfetivacao()
{
    // The number paired with each bar is the panel group passed to Painel. For example,
    // StatusBar3, built with 7 panels, shows Painel(3,0) through Painel(3,6).
    const std::pair<TStatusBar *, int> barras[] = {{StatusBar2, 2}, {StatusBar3, 3}, {StatusBar4, 4}};
    for (const auto &[barra, numero] : barras)
        for (int i = 0; i < barra->PanelCount(); ++i)
            barra->Panels(i)->SetText(Efetivacao->Painel(numero, i));
}

void TelaPedidoVarejo::AbreEfetivacaoPedido()
{
    // Opens the lists for the last invoiced order. On failure, the controls that would edit the
    // settlement are greyed out instead of being left usable.
    const bool abertas = Efetivacao->Abre(UltimoPedidoFaturado);
    const QList<TControl *> controles{EditCxCod, Edit_uti_valorPago, DBGridCPRPG, DBGridDoc};
    if (!abertas) {
        tbGravarEf->SetEnabled(false);
        EditCxCod->setEnabled(false);
        bbCx->setEnabled(false);
        for (TControl *c : controles)
            c->SetColor(clBtnFace);
        return;
    }
    PageControl1->SetActivePage(TabEfetivacao);
    tbGravarEf->SetEnabled(true);
    // The cashier code and its button stay editable only when the configuration allows changing
    // the cashier.
    EditCxCod->setEnabled(Conf.alteraCaixa);
    bbCx->setEnabled(Conf.alteraCaixa);
    for (QWidget *w : std::initializer_list<QWidget *>{Edit_uti_valorPago, DBGridCPRPG, DBGridDoc})
        w->setEnabled(true);
    for (TControl *c : controles)
        c->SetColor(c == EditCxCod && !Conf.alteraCaixa ? clBtnFace : clWindow);
    FocaSePossivel(DBGridCPRPG);
    // Clears the mark column's caption, which a mark-all click in DBGridCPRPGTitleClick had set to
    // TituloMarca.
    if (TColumn *marca = DBGridCPRPG->Columns(0))
        marca->Title()->SetCaption(QString());
    // Focus goes to an editable but empty cashier code first; otherwise it goes to the paid value.
    if (EditCxCod->isEnabled() && EditCxCod->Text().trimmed().isEmpty())
        FocaSePossivel(EditCxCod);
    else
        FocaSePossivel(Edit_uti_valorPago);
    // The order has left the screen by now: its served value is read from
    // the database.
    Edit_uti_valorAtendido->SetText(
        ValorDecimal(RetornaValor(QStringLiteral("select pvvtate from pv where pvcod = :0 and pvempparcod = :1"),
                                  QVariantList{UltimoPedidoFaturado, CodigoEmpresa}))
            .format(u"#,##0.0000"));
}

void TelaPedidoVarejo::tbGravarEfClick(TObject *)
{
    // Empty or non-numeric cashier text gives 0 through toInt. A successful settlement reopens the
    // lists so they show the new state.
    if (Efetivacao->Efetiva(EditCxCod->Text().trimmed().toInt()))
        AbreEfetivacaoPedido();
}

void TelaPedidoVarejo::DBGridCPRPGDblClick(TObject *)
{
    Efetivacao->MarcaParcela();
}

void TelaPedidoVarejo::DBGridCPRPGTitleClick(TColumn *Column)
{
    // Column 0 is the mark column: clicking its title toggles every installment and shows
    // Efetivacao's caption. Any other data column asks for a value and searches installments on
    // that field; calculated or lookup fields are ignored.
    if (!Column)
        return;
    if (Column->Index() == 0) {
        Efetivacao->MarcaTodas();
        Column->Title()->SetCaption(Efetivacao->TituloMarca);
        return;
    }
    TField *campo = Column->Field();
    if (!campo || campo->FieldKind() != fkData)
        return;
    QString texto;
    if (PerguntaTexto(QStringLiteral("Busca de Parcelas"),
                      QStringLiteral("Informe (o/a) ") + campo->DisplayLabel() + QLatin1Char('.'), texto))
        Efetivacao->LocalizaParcela(campo->FieldName(), texto);
}

void TelaPedidoVarejo::DBGridCPRPGKeyDown(TObject *, quint16 &Key, TShiftState)
{
    // Insert acts only while settlement saving is possible. Key is zeroed so the grid does not
    // also add its own row, and focus moves to the document just created from the current
    // installment.
    if (Key != VK_INSERT || !tbGravarEf->isEnabled())
        return;
    Key = 0;
    Efetivacao->InsereDocumentoDaParcela();
    FocaSePossivel(DBGridDoc);
}

void TelaPedidoVarejo::DBGridCPRPGKeyPress(TObject *, QChar &Key)
{
    // Enter is handed to EnterGrade first. A space on the code columns 5 or 13 then opens a
    // search, using SQL kind 2, that fills the code and the description at position + 1. A space
    // anywhere else marks the installment, as a double click does.
    EnterGrade(DBGridCPRPG, Key);
    if (Key != QLatin1Char(' '))
        return;
    Key = QChar();
    const int posicao = DBGridCPRPG->SelectedIndex();
    if (posicao == 5 || posicao == 13)
        LocalizaGrade(DBGridCPRPG, {colunaEf(DBGridCPRPG, posicao + 1)},
                      EfetivacaoPedidoPV::SQLBuscaColunaEfetivacao(posicao, 2), false, false);
    else
        DBGridCPRPGDblClick(DBGridCPRPG);
}

void TelaPedidoVarejo::DBGridCPRPGColEnter(TObject *)
{
    const int posicao = DBGridCPRPG->SelectedIndex();
    // Only the code columns that DBGridCPRPGColExit validates pass their field to GuardaCampo on
    // entry.
    if (posicao == 5 || posicao == 13)
        GuardaCampo(DBGridCPRPG->SelectedField());
}

void TelaPedidoVarejo::DBGridCPRPGColExit(TObject *)
{
    const int posicao = DBGridCPRPG->SelectedIndex();
    // Validation runs only while the installment row is being edited, and only on columns 5 and
    // 13. It uses SQL kind 1 for the check and kind 2 for the description.
    if (Efetivacao->QueryCPRPG.State() != dsEdit || (posicao != 5 && posicao != 13))
        return;
    ValidaCodigoGrade(DBGridCPRPG, {colunaEf(DBGridCPRPG, posicao + 1)},
                      EfetivacaoPedidoPV::SQLBuscaColunaEfetivacao(posicao, 1),
                      EfetivacaoPedidoPV::SQLBuscaColunaEfetivacao(posicao, 2), false);
}

void TelaPedidoVarejo::DBGridDocColEnter(TObject *)
{
    const int posicao = DBGridDoc->SelectedIndex();
    if (posicao == 1 || posicao == 8 || posicao == 14)
        GuardaCampo(DBGridDoc->SelectedField());
}

void TelaPedidoVarejo::DBGridDocColExit(TObject *)
{
    TDataSet *doc = &Efetivacao->QueryDoc;
    // Leaving a column is checked only while a document is being inserted or edited. Abort cancels
    // the column change and keeps the cursor where it is.
    if (doc->State() != dsInsert && doc->State() != dsEdit)
        return;
    const int posicao = DBGridDoc->SelectedIndex();
    auto valida = [&](int descricao) {
        ValidaCodigoGrade(DBGridDoc, {colunaEf(DBGridDoc, descricao)},
                          EfetivacaoPedidoPV::SQLBuscaColunaEfetivacao(posicao, 1),
                          EfetivacaoPedidoPV::SQLBuscaColunaEfetivacao(posicao, 2), false);
    };
    switch (posicao) {
    case 0:
        // Column 0, the due date: the move is refused unless Efetivacao accepts the date.
        if (!Efetivacao->ConfirmaVencimento())
            Abort();
        break;
    case 1:
        valida(2);
        break;
    case 3:
        // Column 3, the value: the available credit is recomputed into StatusBar3's seventh panel,
        // which exists because that bar was built with 7 panels.
        if (TStatusPanel *p = StatusBar3->Panels(6))
            p->SetText(Efetivacao->CreditoDisponivel().format(u"#,##0.00"));
        break;
    case 4:
    case 5:
        // Columns 4 and 5, credit posting and credit write-off, are checked by field name. A
        // refused value keeps the cursor in the column.
        if (!Efetivacao->ValidaCreditoDocumento(DBGridDoc->SelectedField()->FieldName())) {
            DBGridDocColEnter(DBGridDoc);
            Abort();
        }
        break;
    case 7: {
        auto campo = [doc](const char *nome) { return doc->FieldByName(QString::fromLatin1(nome)); };
        // Column 7: the cheque number is checked against the document's charge type, bank, agency
        // and account.
        ValidaNumeroCheque(campo("docnum"), campo("doctccod")->AsInteger(), campo("docbancod"), campo("docag"),
                           campo("doccc"), campo("docnum")->AsString());
        break;
    }
    case 8:
        valida(9);
        break;
    case 14:
        valida(15);
        break;
    default:
        break;
    }
}

void TelaPedidoVarejo::DBGridDocKeyPress(TObject *, QChar &Key)
{
    EnterGrade(DBGridDoc, Key);
    const int posicao = DBGridDoc->SelectedIndex();
    // Enter is handled first. Only a space on a code column (1, 8 or 14) opens the search; the
    // space is then swallowed so it is not typed.
    if (Key != QLatin1Char(' ') || (posicao != 1 && posicao != 8 && posicao != 14))
        return;
    Key = QChar();
    LocalizaGrade(DBGridDoc, {colunaEf(DBGridDoc, posicao + 1)},
                  EfetivacaoPedidoPV::SQLBuscaColunaEfetivacao(posicao, 2), false, false);
}

} // namespace kv
