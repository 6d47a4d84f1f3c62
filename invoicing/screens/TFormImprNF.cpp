/*
 * Runs the screen that prints or reprints outgoing invoices. Modo, set before the screen is shown,
 * decides in FormShow which controls appear, and in Verifica, bbLNumClick and Imprime which
 * invoices count. The three list edits take typed ranges, or codes appended from search lists
 * through Acrescenta. tbImprimirClick disables the screen, runs Verifica and then Imprime, and
 * re-enables the screen however they end. Imprime turns each list into a column condition, asks
 * the database for the lowest layout of the selection, picks a printer or a file target, and hands
 * the same conditions to ImprimeNotaFiscal.
 */
#include "invoicing/screens/TFormImprNF.h"

#include "core/CamposCodigo.h"
#include "core/ComponentesDiversos.h"
#include "core/DialogosBusca.h"
#include "core/FiltroValores.h"
#include "core/ListaForms.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/SelecaoNotasImpressao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TextoControles.h"
#include "invoicing/screens/ImpressaoFaturamento.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QVariantList>

// Points at the open instance; the destructor resets it only while it still points at that
// instance.
TFormImprNF *FormImprNF = nullptr;

namespace telaimprnf {

// The list edits take numbers, ranges and their separators only.
bool teclaDeLista(QChar k)
{
    // Besides digits and these four list characters, a fixed set of control character codes also
    // passes, so the filter blocks only printable keys that are neither digits nor list syntax.
    static const QString aceitas = QStringLiteral(" -;?");
    return k.isDigit() || aceitas.contains(k) || k == QChar(3) || k == QChar(8) || k == QChar(9) || k == QChar(13)
           || k == QChar(0x16) || k == QChar(0x1A);
}

} // namespace telaimprnf

TFormImprNF::TFormImprNF(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FormImprNF"));
    SetCaption(QStringLiteral("ReImprimir Notas Fiscais de Venda"));
    SetKeyPreview(true);
    resize(620, 400);

    Panel5 = new TPanel(this, QStringLiteral("REIMPRESSÃO DE NOTAS FISCAIS"));
    Panel5->SetName(QStringLiteral("Panel5"));
    Panel5->SetAlign(alTop);
    Panel5->SetHeight(30);
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetShowCaptions(true);
    tbImprimir = new TToolButton(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&ReImprimir"),
                                 QStringLiteral("Reimprime Notas Fiscais"));
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"),
                              QStringLiteral("Conteúdo de Ajudas"));
    ToolBar1->AddSeparator();
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"), QStringLiteral("Retorna"));

    PanelListas = new TPanel(this);
    PanelListas->SetName(QStringLiteral("PanelListas"));
    PanelListas->SetAlign(alTop);
    PanelListas->SetHeight(170);
    // Builds one row: a label 3 pixels below its edit's top, a 255-character edit, and a 24-pixel
    // search button beside it. The rows sit 28 pixels apart, at y 8, 36 and 64.
    const auto linha = [this](const QString &rotulo, const char *nome, const char *botao, int y, TEdit *&edit,
                              TBitBtn *&bb) {
        auto *l = new TLabel(PanelListas, rotulo);
        l->SetBounds(8, y + 3, 100, 16);
        edit = new TEdit(PanelListas);
        edit->SetName(QString::fromLatin1(nome));
        edit->SetBounds(110, y, 440, 22);
        edit->SetMaxLength(255);
        bb = new TBitBtn(PanelListas);
        bb->SetName(QString::fromLatin1(botao));
        bb->SetBounds(554, y, 24, 22);
    };
    linha(QStringLiteral("Carregamento:"), "EditCar", "bbLCar", 8, EditCar, bbLCar);
    linha(QStringLiteral("Pedido:"), "EditPed", "bbLPed", 36, EditPed, bbLPed);
    linha(QStringLiteral("Nota Fiscal:"), "EditNum", "bbLNum", 64, EditNum, bbLNum);
    auto *rotuloSerie = new TLabel(PanelListas, QStringLiteral("Série"));
    rotuloSerie->SetBounds(8, 95, 100, 16);
    EditSerie = new TEdit(PanelListas);
    EditSerie->SetName(QStringLiteral("EditSerie"));
    EditSerie->SetBounds(110, 92, 60, 22);
    EditSerie->SetMaxLength(4);
    CheckTodas = new TCheckBox(PanelListas, QStringLiteral("Todas"));
    CheckTodas->SetName(QStringLiteral("CheckTodas"));
    CheckTodas->SetBounds(190, 94, 100, 20);
    LabelSintaxe = new TLabel(PanelListas, QStringLiteral("Separe com ponto-e-vírgula os números e/ou intervalos a serem "
                                                          "impressos. Ex.: ?-4; 6; 12-20; 25-?"));
    LabelSintaxe->SetBounds(8, 124, 600, 16);
    LabelExemplo = new TLabel(PanelListas, QStringLiteral("Assim o sistema selecionará os menores que 4, igual a 6, "
                                                          "entre 12 e 20 e os maiores que 25."));
    LabelExemplo->SetBounds(8, 144, 600, 16);

    GroupBoxMotivo = new TGroupBox(this, QStringLiteral("Motivo da Reimpressão"));
    GroupBoxMotivo->SetName(QStringLiteral("GroupBoxMotivo"));
    GroupBoxMotivo->SetAlign(alClient);
    Memo1 = new TMemo(GroupBoxMotivo);
    Memo1->SetName(QStringLiteral("Memo1"));
    Memo1->SetAlign(alClient);

    // All three list edits share one handler, which tells them apart by Sender.
    for (TEdit *e : {EditCar, EditPed, EditNum})
        e->OnKeyPress = [this](TObject *s, QChar &k) { EditCarKeyPress(s, k); };
    bbLCar->OnClick = [this](TObject *s) { bbLCarClick(s); };
    bbLPed->OnClick = [this](TObject *s) { bbLPedClick(s); };
    bbLNum->OnClick = [this](TObject *s) { bbLNumClick(s); };
    CheckTodas->OnClick = [this](TObject *s) { CheckTodasClick(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbAjuda->OnClick = [this](TObject *s) { tbAjudaClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *s) { FormShow(s); };
    // F1 opens the help for the current mode and stops there; every other key goes to the shared
    // form key handling.
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState) {
        if (k == VK_F1) {
            tbAjudaClick(s);
            return;
        }
        TeclaForm(nullptr, k, nullptr, this);
    };
    // The series is taken as typed.
    OnKeyPress = [this](TObject *s, QChar &k) {
        if (!EditSerie->hasFocus())
            TeclaPressionada(s, k);
    };
    // caFree destroys the form after it is recorded as closed; the destructor then clears the
    // global pointer.
    OnClose = [this](TObject *, TCloseAction &a) {
        RegistraFormFechado(this);
        a = caFree;
    };
}

TFormImprNF::~TFormImprNF()
{
    if (FormImprNF == this)
        FormImprNF = nullptr;
}

void TFormImprNF::FormShow(TObject *)
{
    IniciaForm(this, nullptr);
    // Only 'I' gets the print layout; any other mode keeps the reprint captions set in the
    // constructor and shows the reason box.
    const bool impressao = Modo == QLatin1Char('I');
    GroupBoxMotivo->SetVisible(!impressao);
    CheckTodas->SetVisible(impressao);
    if (!impressao) {
        // Unchecked on reprint, so Verifica and Imprime, which read Checked, work from the lists.
        CheckTodas->SetChecked(false);
        return;
    }
    SetCaption(QStringLiteral("Imprimir Notas Fiscais de Venda"));
    Panel5->SetCaption(QStringLiteral("IMPRIMIR NOTAS FISCAIS"));
    tbImprimir->SetCaption(QStringLiteral("&Imprimir"));
    tbImprimir->SetHint(QStringLiteral("Imprimir Notas Fiscais"));
    // The reason box is hidden in print mode, so the window shrinks to 300 pixels high.
    resize(width(), 300);
}

void TFormImprNF::EditCarKeyPress(TObject *Sender, QChar &Key)
{
    // Maps the edit to its own search button, with EditCar's as the fallback, so EspacoBusca gets
    // the button of the field being typed in.
    TBitBtn *botao = Sender == EditPed ? bbLPed : Sender == EditNum ? bbLNum : bbLCar;
    EspacoBusca(qobject_cast<QWidget *>(Sender), Key, nullptr, botao);
    // A key that EspacoBusca left set is then replaced by the null character unless teclaDeLista
    // accepts it; a key already nulled stays nulled.
    if (!Key.isNull() && !telaimprnf::teclaDeLista(Key))
        Key = QChar();
}

QString TFormImprNF::StatusCarregamento() const
{
    // bbLCarClick lists only loadings with no status row of this value, and Imprime passes the
    // same value to the selection and to the print.
    return kv::StatusCarregamentoImpressao(CodigoEmpresa);
}

void TFormImprNF::Acrescenta(TEdit *edit, const QString &sql, const QList<QWidget *> &alvos)
{
    // A throwaway edit receives the choice from Localiza; only its text is kept, and it is
    // appended to the real edit.
    TEdit escolhido;
    if (!Localiza(nullptr, {&escolhido}, alvos, sql, false, true, true))
        return;
    // Appended with no separator: with "12-20; " typed and 25 chosen, the edit reads "12-20; 25".
    // The user types the ';' between items.
    edit->SetText(edit->Text() + escolhido.Text());
    edit->SetFocus();
    // The cursor goes to the end, so typing continues after the code just added.
    edit->setCursorPosition(edit->Text().size());
}

void TFormImprNF::bbLCarClick(TObject *)
{
    const QString empresa = QString::number(CodigoEmpresa);
    // Lists the company's loadings whose carsta is not 'EX', that have an 'FT' status row and no
    // row with the StatusCarregamento value, newest first.
    Acrescenta(EditCar,
               QStringLiteral("select distinct carcod,carempparcod,carsta from car where cast(carcod as varchar(254)) "
                              "like :0 and carsta <> 'EX' and carempparcod = ")
                   + empresa
                   + QStringLiteral(" and ((Select count(carscarsta) from cars where carscarcod = carcod and "
                                    "carscarempparcod = carempparcod and (carscarsta = 'FT')) > 0) and ((Select count "
                                    "(carscarsta) from cars where carscarcod = carcod and carscarempparcod = "
                                    "carempparcod and (carscarsta = '")
                   + StatusCarregamento() + QStringLiteral("')) = 0) order by carcod desc;"),
               {});
}

void TFormImprNF::bbLPedClick(TObject *)
{
    // Orders and loadings are numbered per company: the company's own, and
    // each order with its own company's loading. Only an invoiced order
    // ('FT') has invoices to print; a closed one ('FN') waits for the run.
    Acrescenta(EditPed,
               QStringLiteral("select pvcod,pvempparcod,pvsta from pv join car on cast(pvcod as varchar(254)) like :0 "
                              "and pvsta = 'FT' and pvcarcod = carcod and carempparcod = pvempparcod and carsta not in "
                              "('EF','EX') where pvempparcod = ")
                   + QString::number(CodigoEmpresa) + QStringLiteral(" order by pvcod,pvempparcod;"),
               {});
}

void TFormImprNF::bbLNumClick(TObject *)
{
    // Reprint lists invoices with at least one 'IM' status row; print lists those with none. Only
    // invoices whose operation has opnfnat 'S' and whose nfsta is not 'EX' appear, and EditSerie
    // is passed to Localiza as a target.
    Acrescenta(EditNum,
               QStringLiteral("select nfnum,nfserie,nfpvcarcod,nfempparcod,nfdlan,nfvc,nfparcod,pardes as descricao "
                              "from nf join opnf on opnfcod = nfopnfcod and opnfnat = 'S' and (select count(nfsnfsta) "
                              "from nfs where nfsnfempparcod = nfempparcod and nfsnfnum = nfnum and nfsnfserie = "
                              "nfserie and nfsnfparcod = nfparcod and nfsnfsta = 'IM')")
                   + (Modo == QLatin1Char('R') ? QStringLiteral(">0") : QStringLiteral("=0"))
                   + QStringLiteral(" join par on parcod = nfparcod where cast(nfnum as varchar(254)) like :0 and "
                                    "nfsta <> 'EX' and nfempparcod = ")
                   + QString::number(CodigoEmpresa)
                   + QStringLiteral(" order by nfnum,nfserie,nfparcod,nfempparcod;"),
               {EditSerie});
}

void TFormImprNF::CheckTodasClick(TObject *)
{
    // Todas greys and disables the three lists and their buttons. Their text stays in the edits,
    // but Verifica and Imprime ignore it while the box is checked.
    const bool todas = CheckTodas->Checked();
    HabilitarControles({EditCar, EditPed, EditNum}, !todas, todas ? clBtnFace : clWindow);
    for (TBitBtn *b : {bbLCar, bbLPed, bbLNum})
        b->SetEnabled(!todas);
    // Focus returns to the first list only when the lists come back.
    if (!todas)
        EditCar->SetFocus();
}

void TFormImprNF::tbAjudaClick(TObject *)
{
    Application().HelpContext(Modo == QLatin1Char('I') ? 105 : 115);
}

void TFormImprNF::tbImprimirClick(TObject *)
{
    const QList<QWidget *> controles{PanelListas, tbImprimir, tbSair};
    HabilitarControlesSemCor(controles, false);
    // reabilita is declared after controles, so it is destroyed first, while the list it refers to
    // is still alive. It re-enables the controls on every exit, including an exception from
    // Verifica or Imprime.
    struct Reabilita {
        const QList<QWidget *> &c;
        ~Reabilita() { HabilitarControlesSemCor(c, true); }
    } reabilita{controles};
    if (Verifica())
        Imprime();
}

bool TFormImprNF::Verifica()
{
    const bool reimpressao = Modo == QLatin1Char('R');
    // The reason is checked first, and only on reprint; a reason of blanks alone counts as none.
    if (reimpressao && Memo1->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Para reimprimir as notas fiscais é necessário informar o motivo da reimpressão."), 8);
        return false;
    }
    // Numbers without their series would print the invoices of that number
    // in every series.
    if ((reimpressao || !CheckTodas->Checked()) && !LimpaListaFaixas(EditNum->Text()).isEmpty()
        && EditSerie->Text().trimmed().isEmpty()) {
        Mensagem(reimpressao ? QStringLiteral("Para reimprimir as notas fiscais pelo nº é necessário informar a série")
                             : QStringLiteral("Para imprimir as notas fiscais pelo nº é necessário informar a série"),
                 8);
        kv::FocaSePossivel(EditSerie);
        return false;
    }
    // With Todas checked nothing else is required, and the lists are neither normalized nor
    // validated.
    if (CheckTodas->Checked())
        return true;
    // The normalized lists are written back, so the emptiness test, the validation and Imprime all
    // read the cleaned text.
    for (TEdit *e : {EditCar, EditPed, EditNum})
        e->SetText(LimpaListaFaixas(e->Text()));
    if (EditCar->Text().isEmpty() && EditPed->Text().isEmpty() && EditNum->Text().isEmpty()) {
        Mensagem(QStringLiteral("Informe a fórmula corretamente."), 4);
        return false;
    }
    // The items collected here are discarded; Imprime validates each edit again and builds its
    // condition from a fresh item list.
    QStringList itens;
    for (TEdit *e : {EditCar, EditPed, EditNum})
        if (!e->Text().isEmpty() && !ValidaFormulaFaixas(e->Text(), itens))
            return false;
    return true;
}

void TFormImprNF::Imprime()
{
    QString carregamento, pedido, numero;
    if (!CheckTodas->Checked()) {
        // An empty or invalid list yields no condition, so that field does not narrow the
        // selection. With Todas checked, all three conditions stay empty.
        const auto condicao = [](const TEdit *e, const char *coluna) {
            QStringList itens;
            if (e->Text().isEmpty() || !ValidaFormulaFaixas(e->Text(), itens))
                return QString();
            return MontaFiltroFaixas(QString::fromLatin1(coluna), itens);
        };
        carregamento = condicao(EditCar, "nfpvcarcod");
        pedido = condicao(EditPed, "nfippcod");
        numero = condicao(EditNum, "nfnum");
    }
    // A blank series adds no series condition.
    const QString serie =
        EditSerie->Text().trimmed().isEmpty() ? QString() : kv::CondicaoSerieImpressao(EditSerie->Text().trimmed());
    const QString empresa = QString::number(CodigoEmpresa);
    // 'S' on reprint and 'N' on print is passed to both the layout query and ImprimeNotaFiscal, so
    // both select by the same flag.
    const QString impressas = Modo == QLatin1Char('R') ? QStringLiteral("S") : QStringLiteral("N");
    const QString status = StatusCarregamento();
    // The lowest layout among the selected invoices decides the printer. QVariant::toInt gives 0
    // for a null or non-numeric value, so an empty selection also stops at the check below.
    const int layout = RetornaValor(QStringLiteral("Select Min(eollaycod) ")
                                    + kv::SelecaoNotasImpressao(empresa, carregamento, pedido, numero, serie,
                                                                QLatin1Char('S'), impressas, status))
                           .toInt();
    if (layout < 1) {
        Mensagem(QStringLiteral("Não existe nada a ser impresso."), 8);
        return;
    }
    const QString login =
        RetornaValor(QStringLiteral("select usulogin from usu where usufunparcod=:0"), CodigoUsuario).toString();
    const QVariantList dadosLayout =
        RetornaValor(QStringLiteral("select laycod,laydes from lay where laycod=:0"), layout).toList();
    // True only when the company's flag reads exactly 'N' after trimming; any other value,
    // including none, leaves the restriction off.
    const bool restricaoG =
        RetornaValor(QStringLiteral("select conf_ImprimeNotaG from conf where confempparcod =:0"), CodigoEmpresa)
            .toString()
            .trimmed()
        == QLatin1String("N");
    // The numbering row of this company's layout: another company's series
    // says nothing of this one's.
    const QVariantList numeracao =
        RetornaValor(QStringLiteral("select elserie,ellaycod from el where ellaycod =:0 and elempparcod = :1 limit 1"),
                     QVariantList{layout, CodigoEmpresa})
            .toList();
    QString impressora;
    // value(0) on an empty row gives an empty string, so a layout with no numbering row for this
    // company never takes the file target. Layouts 16, 41 and 42 go to the printer marker without
    // asking; only the rest ask the user.
    if (restricaoG && numeracao.value(0).toString().trimmed().toUpper() == QLatin1String("G"))
        impressora = QStringLiteral("<Arquivo>");
    else if (layout == 16 || layout == 41 || layout == 42)
        impressora = QStringLiteral("<Impressora>");
    else {
        // The prompt names the user and the form to load: login "op1", layout 7 and description
        // "NF" read "OP1, prepare a impressora com o formulário: 7-NF".
        const QVariant escolha =
            EscolheImpressora(QString(), login.trimmed().toUpper()
                                             + QStringLiteral(", prepare a impressora com o formulário: ")
                                             + QString::number(layout) + QLatin1Char('-')
                                             + dadosLayout.value(1).toString().trimmed());
        // A null answer means no printer was chosen, and nothing prints.
        if (escolha.isNull())
            return;
        impressora = escolha.toList().value(0).toString();
    }
    Aguarde(1);
    // The wait dialog is closed on both paths: before a failure is rethrown, and after a normal
    // end.
    try {
        ImprimeNotaFiscal(empresa, carregamento, pedido, numero, serie, QLatin1Char('S'), impressora,
                          Modo == QLatin1Char('R') ? Memo1->Text() : QString(), impressas, status, true, false);
    } catch (...) {
        FechaAguarde();
        throw;
    }
    FechaAguarde();
    // The reason is cleared only after a reprint that returned normally, so a failed run keeps it
    // for another try.
    if (Modo == QLatin1Char('R'))
        Memo1->Clear();
}
