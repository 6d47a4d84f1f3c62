/*
 * Lets the user search invoices through a panel of filters, mark some of them in a grid, and write
 * one collection contract code into the marked ones. The constructor builds the filter controls, a
 * status bar and a grid bound to QueryNF. tbSelecionarClick turns the controls into a filter
 * through Filtro(), has kv::SqlContratoCobranca build the SQL and its parameters, and reopens
 * QueryNF. Double clicks toggle a row's mark, and mostraTotais recounts the marked rows after each
 * change. tbGravarClick collects the keys of the marked rows, checks them, asks for confirmation,
 * saves the contract code and then selects again.
 */
#include "finance/receivables/TFormContrCob.h"

#include "core/DialogosBusca.h"
#include "core/EstadoInterface.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "logistics/loading/RotinasTelaCarregamento.h"
#include "logistics/loading/TelasPosMontagem.h"
#include "platform/db/Decimal.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/orders/ListasPedido.h"
#include "sales/pricing/FiltrosPreco.h"

#include <algorithm>

// Set elsewhere; the destructor clears it only while it still points at the instance being
// destroyed, so destroying a second instance leaves the registered one in place.
TFormContrCob *FormContrCob = nullptr;

namespace {

// Puts the caption at y+3 and the edit right after the caption's room, which is at least 80
// pixels. For example, at x=320 a 60-pixel caption puts the edit at 402, and a 95-pixel caption
// puts it at 417.
TEdit *Campo(QWidget *pai, const char *nome, const QString &rotulo, int x, int y, int largura)
{
    // A caption wider than its room moves the field right of it.
    const QWidget *l = kv::RotuloEm(pai, rotulo, x, y + 3, 80);
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x + 2 + std::max(80, l->sizeHint().width()), y, largura, 22);
    return e;
}

} // namespace

TFormContrCob::TFormContrCob(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormContrCob"));
    SetCaption(QStringLiteral("Consultar Nota Fiscal"));
    SetKeyPreview(true);
    resize(1000, 680);
    ToolBar1 = kv::BarraTela(this);
    tbSelecionar = kv::BotaoBarra(ToolBar1, "tbSelecionar", QStringLiteral("&Selecionar"));
    tbGravar = kv::BotaoBarra(ToolBar1, "tbGravar", QStringLiteral("&Gravar"));
    tbAjuda = kv::BotaoBarra(ToolBar1, "tbAjuda", QStringLiteral("A&juda"));
    tbSair = kv::BotaoBarra(ToolBar1, "tbSair", QStringLiteral("&Sair"));
    // Stays off until a selection returns rows, as set in tbSelecionarClick.
    tbGravar->SetEnabled(false);

    auto *f = new TPanel(this);
    f->SetName(QStringLiteral("PanelFiltros"));
    f->SetAlign(alTop);
    f->SetHeight(250);
    RGNatureza = kv::CriaOpcoes(f, "RGNatureza", QStringLiteral("Natureza"),
                                {QStringLiteral("Entrada"), QStringLiteral("Saída")}, 8, 4, 180, 40);
    RGNatureza->SetColumns(2);
    RGNatureza->SetItemIndex(0);
    kv::RotuloEm(f, QStringLiteral("Espécie"), 200, 18, 50);
    cbEspecie = new TComboBox(f);
    cbEspecie->SetName(QStringLiteral("cbEspecie"));
    cbEspecie->setEditable(true);
    cbEspecie->SetItems({QStringLiteral("NF"), QString()});
    cbEspecie->SetItemIndex(0);
    cbEspecie->SetBounds(252, 15, 60, 22);
    EditNumero = Campo(f, "EditNumero", QStringLiteral("Número"), 320, 15, 80);
    EditSerie = Campo(f, "EditSerie", QStringLiteral("Série"), 490, 15, 40);
    (new TCompCtrl(EditNumero))->AceitarDigitos();
    kv::CampoCodigo(f, "Parceiro", QStringLiteral("Parceiro"), 8, 50, EditParceiro, bbParceiro, EditParceiroDes);
    RGMostrar = kv::CriaOpcoes(f, "RGMostrar", QStringLiteral("Mostrar"),
                               {QStringLiteral("Não Excluídas"), QStringLiteral("Excluídas")}, 560, 4, 260, 40);
    RGMostrar->SetColumns(2);
    RGMostrar->SetItemIndex(0);
    RGData = kv::CriaOpcoes(f, "RGData", QStringLiteral("Data"),
                            {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Emissão"), QStringLiteral("Dt. Saída")},
                            8, 80, 330, 40);
    RGData->SetColumns(3);
    RGData->SetItemIndex(0);
    DtIni = new TDateTimePicker(f);
    DtIni->SetName(QStringLiteral("DtIni"));
    DtIni->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DtIni->SetBounds(345, 95, 100, 22);
    DtFim = new TDateTimePicker(f);
    DtFim->SetName(QStringLiteral("DtFim"));
    DtFim->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DtFim->SetBounds(450, 95, 100, 22);
    CheckQualquerData = new TCheckBox(f, QStringLiteral("Qualquer Data"));
    CheckQualquerData->SetName(QStringLiteral("CheckQualquerData"));
    CheckQualquerData->SetBounds(560, 96, 110, 20);
    EditCar = Campo(f, "EditCar", QStringLiteral("Carregamento"), 680, 95, 70);
    bbCar = new TBitBtn(f);
    bbCar->SetName(QStringLiteral("bbCar"));
    bbCar->SetBounds(834, 95, 24, 22);
    (new TCompCtrl(EditCar))->AceitarDigitos();
    kv::CampoCodigo(f, "Opnf", QStringLiteral("Operação de NF"), 8, 130, EditOpnf, bbOpnf, EditOpnfDes);
    kv::RotuloEm(f, QStringLiteral("Valor da Nota Fiscal"), 400, 133, 120);
    kv::CamposFaixaValor(f, 522, 130, cbValor, EditValor1, LabelE, EditValor2);
    RGSituacao = kv::CriaOpcoes(
        f, "RGSituacao", QStringLiteral("Situação de Contrato"),
        {QStringLiteral("Todas"), QStringLiteral("Tem Contrato"), QStringLiteral("Não tem Contrato")}, 8, 160, 360, 40);
    RGSituacao->SetColumns(3);
    RGSituacao->SetItemIndex(0);
    RGOrdenar = kv::CriaOpcoes(f, "RGOrdenar", QStringLiteral("Ordenar por"),
                               {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Emissão"),
                                QStringLiteral("Dt. Saída"), QStringLiteral("Parceiro"), QStringLiteral("Carregamento")},
                               380, 160, 480, 40);
    RGOrdenar->SetColumns(5);
    RGOrdenar->SetItemIndex(0);
    CheckCrescente = new TCheckBox(f, QStringLiteral("Crescente"));
    CheckCrescente->SetName(QStringLiteral("CheckCrescente"));
    CheckCrescente->SetBounds(870, 175, 90, 20);
    CheckCrescente->SetChecked(true);
    EditContrato = Campo(f, "EditContrato", QStringLiteral("Código do Contrato:"), 8, 215, 160);

    StatusBar1 = new TStatusBar(this);
    StatusBar1->SetName(QStringLiteral("StatusBar1"));
    StatusBar1->SetAlign(alBottom);
    StatusBar1->AddPanel(200);
    StatusBar1->AddPanel(250);
    kv::PreparaLista(QueryNF, DsNF, "QueryNF");
    QueryNF.SetCachedUpdates(true);
    DBGrid1 = kv::GradeLista(this, "DBGrid1", DsNF, alClient, 0);
    // The "check" column holds "X" on marked rows; mostraTotais and tbGravarClick test exactly
    // that value.
    kv::AdicionaColunas(DBGrid1, {{"check", " ", 20},
                                  {"nfnum", "Número", 70},
                                  {"nfserie", "Série", 40},
                                  {"nfparcod", "Parceiro", 60},
                                  {"pardes", "Razão", 250},
                                  {"nfsta", "Sta", 40},
                                  {"nfdemi", "Emissão", 90},
                                  {"nfopnfcod", "Operação", 60},
                                  {"opnftopnfcod", "Tipo de Operação", 100},
                                  {"nfvc", "Valor Contábil", 100},
                                  {"nf_numcontrato", "Contrato", 100}});

    // The partner is a supplier on entry and an active customer on output.
    new TCriadorLookup(EditParceiro, {EditParceiroDes}, bbParceiro, [this](QObject *, quint8 tipo, QString &sql) {
        // Index 0 of RGNatureza is "Entrada". Type 1 resolves a typed code to its name, and type 2
        // searches by part of the name. On entry the partner must appear in fpe as a supplier; on
        // output it must be a customer whose parsit is not 'I'.
        const bool entrada = RGNatureza->ItemIndex() == 0;
        if (tipo == 1)
            sql = entrada ? QStringLiteral("select pardes as fornecedor from par join fpe on fpeforparcod = parcod "
                                           "and fpeforparcod =:0 ")
                          : QStringLiteral("select pardes from par join cli on cliparcod=:0 and parsit<>'I' and "
                                           "cliparcod=parcod");
        else if (tipo == 2)
            sql = entrada ? QStringLiteral("select distinct parcod, pardes as fornecedor from par join fpe on "
                                           "fpeforparcod = parcod where pardes like :0 order by fornecedor")
                          : QStringLiteral("select parcod,pardes as Descrição,parcnpjcpf as CPF from par join cli on "
                                           "cliparcod = parcod where pardes like :0 and parsit<>'I' order by pardes");
    });
    new TCriadorLookup(
        EditOpnf, {EditOpnfDes}, bbOpnf,
        kv::ProvedorFixo(QStringLiteral("select opnfdes || ' - ' || opnfsta from opnf where opnfcod=:0 and "
                                        "opnfsta <> 'I'"),
                         QStringLiteral("select opnfcod, opnfdes || ' - ' || opnfsta as Descrição from opnf where "
                                        "opnfdes like :0 and opnfsta <> 'I' order by opnfdes")));
    bbCar->OnClick = [this](TObject *) {
        Localiza(nullptr, {EditCar}, {}, kv::SqlCarregamentosContrato(CodigoEmpresa), true, true, true);
    };
    // The partner lookup depends on the nature, so a code picked for the other side is cleared
    // rather than kept under the wrong lookup.
    RGNatureza->OnClick = [this](TObject *) {
        EditParceiro->Clear();
        EditParceiroDes->Clear();
    };
    tbSelecionar->OnClick = [this](TObject *s) { tbSelecionarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(0); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    DBGrid1->OnDblClick = [this](TObject *s) { DBGrid1DblClick(s); };
    DBGrid1->OnTitleClick = [this](TColumn *c) { DBGrid1TitleClick(c); };
    OnShow = [this](TObject *s) { FormShow(s); };
    // The query is not active yet, so this shows zero notes and a zero total.
    mostraTotais();
}

TFormContrCob::~TFormContrCob()
{
    if (FormContrCob == this)
        FormContrCob = nullptr;
}

void TFormContrCob::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    // The suffix reflects the nature at the moment the form is shown; changing RGNatureza
    // afterwards only clears the partner and leaves the caption as it is.
    SetCaption(QStringLiteral("Consultar Nota Fiscal")
               + (RGNatureza->ItemIndex() == 0 ? QStringLiteral(" - Entrada") : QStringLiteral(" - Saida")));
    kv::DatasDoServidor(DtIni, DtFim);
}

kv::FiltroContratoCobranca TFormContrCob::Filtro() const
{
    kv::FiltroContratoCobranca f;
    f.empresa = CodigoEmpresa;
    // Index 1 gives 'S'; any other index, including no selection, gives 'E'.
    f.natureza = RGNatureza->ItemIndex() == 1 ? u'S' : u'E';
    f.especie = cbEspecie->Text();
    f.numero = EditNumero->Text();
    f.serie = EditSerie->Text();
    f.parceiro = EditParceiro->Text();
    f.excluidas = RGMostrar->ItemIndex() == 1;
    f.tipoData = RGData->ItemIndex();
    f.qualquerData = CheckQualquerData->Checked();
    f.de = DtIni->Date();
    f.ate = DtFim->Date();
    f.carregamento = EditCar->Text();
    f.operacao = EditOpnf->Text();
    f.tipoValor = cbValor->ItemIndex();
    f.valor1 = EditValor1->Text();
    f.valor2 = EditValor2->Text();
    f.situacao = RGSituacao->ItemIndex();
    f.ordem = RGOrdenar->ItemIndex();
    f.crescente = CheckCrescente->Checked();
    return f;
}

void TFormContrCob::tbSelecionarClick(TObject *)
{
    // An unreadable value range stops here, before the query is closed, so the previous result
    // stays on screen.
    if (!kv::FaixaValorLegivel(cbValor, EditValor1, EditValor2))
        return;
    QVariantList parametros;
    const QString sql = kv::SqlContratoCobranca(Filtro(), parametros);
    QueryNF.Close();
    QueryNF.SQL.SetText(sql);
    // Parameters are bound by position, in the order kv::SqlContratoCobranca appended them to the
    // list.
    for (int i = 0; i < parametros.size(); ++i)
        QueryNF.Params[i].SetValue(parametros[i]);
    AbreTabela(&QueryNF);
    // Gravar is only useful when there are rows to mark.
    tbGravar->SetEnabled(!QueryNF.IsEmpty());
    mostraTotais();
}

// Scans every row, counting those marked "X" and summing their nfvc. For example, marked rows of
// 100.50 and 49.50 give "Qtde de Notas: 2" and a total of 150 with two decimals. Controls are
// disabled during the scan, and the cursor goes back to its bookmark when that bookmark is still
// valid.
void TFormContrCob::mostraTotais()
{
    int qtde = 0;
    kv::Decimal total;
    if (QueryNF.Active() && !QueryNF.IsEmpty()) {
        const TBookmark onde = QueryNF.GetBookmark();
        QueryNF.DisableControls();
        for (QueryNF.First(); !QueryNF.Eof(); QueryNF.Next())
            if (QueryNF.FieldByName(QStringLiteral("check"))->AsString() == QLatin1String("X")) {
                ++qtde;
                total += QueryNF.FieldByName(QStringLiteral("nfvc"))->AsDecimal();
            }
        if (QueryNF.BookmarkValid(onde))
            QueryNF.GotoBookmark(onde);
        QueryNF.EnableControls();
    }
    StatusBar1->Panels(0)->SetText(QStringLiteral("Qtde de Notas: ") + QString::number(qtde));
    StatusBar1->Panels(1)->SetText(QStringLiteral("Valor Total: ") + total.format(u"#,#0.00"));
}

void TFormContrCob::DBGrid1DblClick(TObject *)
{
    // Toggles the current row's mark, then recounts so the status bar matches the grid.
    kv::AlternaMarca(&QueryNF);
    mostraTotais();
}

void TFormContrCob::DBGrid1TitleClick(TColumn *Column)
{
    // The totals are recomputed after the title click has been handled for the list.
    kv::CliqueTituloLista(&QueryNF, Column);
    mostraTotais();
}

void TFormContrCob::tbGravarClick(TObject *)
{
    // Each marked row contributes its nfempparcod and nfcod. The scan leaves the cursor at the end
    // without restoring it, because the selection is run again after saving.
    QList<kv::NotaContrato> notas;
    if (QueryNF.Active())
        for (QueryNF.First(); !QueryNF.Eof(); QueryNF.Next())
            if (QueryNF.FieldByName(QStringLiteral("check"))->AsString() == QLatin1String("X"))
                notas << kv::NotaContrato{QueryNF.FieldByName(QStringLiteral("nfempparcod"))->AsInteger(),
                                          QueryNF.FieldByName(QStringLiteral("nfcod"))->AsInteger()};
    // An inactive query, or one with no marked row, ends here with a message.
    if (notas.isEmpty()) {
        Mensagem(QStringLiteral("Selecione ao menos uma Nota Fiscal."), 8);
        return;
    }
    // Only the trimmed text is checked, so a code made only of spaces counts as empty.
    if (EditContrato->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Insira o código do contrato."), 8);
        return;
    }
    // Only a return of 6 from the dialog proceeds; any other answer leaves the invoices unchanged.
    if (Mensagem(QStringLiteral("Número de notas fiscais a contratar: ") + QString::number(notas.size())
                     + QStringLiteral(". Deseja Prosseguir?"),
                 16)
        != 6)
        return;
    // Saves the trimmed contract code for the collected notes. The selection that follows reloads
    // QueryNF with the same filters, which refreshes the contract column and drops every mark.
    kv::GravaContratoNotas(notas, EditContrato->Text().trimmed());
    tbSelecionarClick(tbSelecionar);
}
