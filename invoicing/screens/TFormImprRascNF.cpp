/*
 * Prints a draft of outgoing invoices, chosen by loading, order or invoice number, through the
 * print manager's "RASCUNHO_NF" operation. Each code edit is backed by a TCriadorLookup that holds
 * a by-code query and a search list, both limited to the current company. The invoice lookup also
 * targets the read-only series and internal code edits. tbImprimirClick shows a wait, disables the
 * screen, cleans and validates the three edits, makes sure a typed invoice number was looked up,
 * and sends Parametros, which turns the edits and the model combo into the parameter text.
 */
#include "invoicing/screens/TFormImprRascNF.h"

#include "core/ComponentesDiversos.h"
#include "core/FiltroValores.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/pricing/FiltrosPreco.h"

TFormImprRascNF *FormImprRascNF = nullptr;

TFormImprRascNF::TFormImprRascNF(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormImprRascNF"));
    SetCaption(QStringLiteral("Imprimir Rascunho"));
    SetKeyPreview(true);
    resize(520, 250);

    ToolBar1 = kv::CriaTituloEBarra(this, QStringLiteral("IMPRIMIR RASCUNHO [V24.02.20.1]"), PanelTitulo);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    tbImprimir = new TToolButton(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"),
                                 QStringLiteral("Imprimir Rascunho"));
    ToolBar1->AddSeparator();
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"), QStringLiteral("Retorna"));

    PanelDados = new TPanel(this);
    PanelDados->SetName(QStringLiteral("PanelDados"));
    PanelDados->SetAlign(alClient);
    // The rows sit 28 pixels apart, at y 10, 38 and 66, each with a 100-pixel edit and its search
    // button at x 214.
    const auto linha = [this](const QString &rotulo, const char *nome, const char *botao, int y, TEdit *&edit,
                              TBitBtn *&bb) {
        kv::RotuloEm(PanelDados, rotulo, 8, y + 3, 100);
        edit = new TEdit(PanelDados);
        edit->SetName(QString::fromLatin1(nome));
        edit->SetBounds(110, y, 100, 22);
        bb = new TBitBtn(PanelDados);
        bb->SetName(QString::fromLatin1(botao));
        bb->SetBounds(214, y, 24, 22);
    };
    linha(QStringLiteral("Carregamento:"), "EditCar", "bbLCar", 10, EditCar, bbLCar);
    linha(QStringLiteral("Pedido:"), "EditPed", "bbLPed", 38, EditPed, bbLPed);
    linha(QStringLiteral("Nota Fiscal:"), "EditNum", "bbLNum", 66, EditNum, bbLNum);
    kv::RotuloEm(PanelDados, QStringLiteral("Série"), 250, 52, 60);
    EditSerie = new TEdit(PanelDados);
    EditSerie->SetName(QStringLiteral("EditSerie"));
    EditSerie->SetBounds(250, 66, 60, 22);
    kv::RotuloEm(PanelDados, QStringLiteral("Código"), 320, 52, 80);
    EditNFCod = new TEdit(PanelDados);
    EditNFCod->SetName(QStringLiteral("EditNFCod"));
    EditNFCod->SetBounds(320, 66, 100, 22);
    // Series and code are for display only: they are the invoice lookup's targets rather than
    // typed input, and tabbing skips them.
    for (TEdit *e : {EditSerie, EditNFCod}) {
        e->SetReadOnly(true);
        e->SetTabStop(false);
    }
    kv::RotuloEm(PanelDados, QStringLiteral("Modelo"), 8, 100, 100);
    CBModelo = kv::ComboLista(PanelDados, "CBModelo",
                              {QStringLiteral("TODOS"), QStringLiteral("RASCUNHO"), QStringLiteral("DANFE")}, 110, 97,
                              128);

    // Loadings and orders with outgoing invoices of the company; the
    // invoice's number brings its series and internal code.
    const QString empresa = QString::number(CodigoEmpresa);
    // The join to distinct (nfcarcod, nfempparcod) pairs keeps each loading once, however many
    // invoices it has. It drops loadings with no non-'EX' invoice whose operation has opnfnat 'S'.
    const QString carregamentosComNotas =
        QStringLiteral(" from car join (select distinct nfcarcod, nfempparcod from nf join opnf on opnfcod = nfopnfcod "
                       "and opnfnat = 'S' where nfsta <> 'EX') notas on notas.nfcarcod = carcod and notas.nfempparcod "
                       "= carempparcod ");
    // The first query checks a typed code exactly; the second fills the search list, newest first
    // and capped at 1000 rows.
    new TCriadorLookup(
        EditCar, {}, bbLCar,
        kv::ProvedorFixo(QStringLiteral("select carempparcod, carsta") + carregamentosComNotas
                             + QStringLiteral("where carsta <> 'EX' and carempparcod = ") + empresa
                             + QStringLiteral(" and carcod = :0"),
                         QStringLiteral("select carcod as Código, carempparcod as Empresa, "
                                        "to_char(carcadhorario,'dd/mm/yyyy HH24:MI:SS') as Horário, parfan as "
                                        "Motorista")
                             + carregamentosComNotas
                             + QStringLiteral("left join par on parcod = carmotparcod where carsta <> 'EX' and "
                                              "carempparcod = ")
                             + empresa
                             + QStringLiteral(" and cast(carcod as varchar(10)) like :0 order by carcod desc limit "
                                              "1000")));
    // Orders in status 'FT' that have at least one non-'EX' outgoing invoice of the company;
    // exists keeps each order to one row.
    const QString pedidosComNotas =
        QStringLiteral(" from pv join par on parcod = pvcliparcod where pvsta in ('FT') and exists (select 1 from nf "
                       "join opnf on opnfcod = nfopnfcod and opnfnat = 'S' where nfpvcod = pvcod and nfempparcod = ")
        + empresa + QStringLiteral(" and nfsta <> 'EX') ");
    new TCriadorLookup(EditPed, {}, bbLPed,
                       kv::ProvedorFixo(QStringLiteral("select pvempparcod, pvsta, pardes") + pedidosComNotas
                                            + QStringLiteral("and pvcod = :0"),
                                        QStringLiteral("select pvcod as Código, pvsta as Status, pardes as Cliente")
                                            + pedidosComNotas
                                            + QStringLiteral("and cast(pvcod as varchar(20)) like :0 order by pvcod "
                                                             "desc")));
    // Unlike the loading and order lists, invoices also count when their operation's opnftopnfcod
    // is 'DC', not only when opnfnat is 'S'.
    const QString notas = QStringLiteral(" from nf join opnf on opnfcod = nfopnfcod join par on parcod = nfparcod "
                                         "where nfempparcod = ")
                          + empresa
                          + QStringLiteral(" and nfsta <> 'EX' and (opnfnat = 'S' or opnftopnfcod = 'DC') ");
    // Kept so tbImprimirClick can run the invoice lookup itself. Its by-number query starts with
    // nfserie and nfcod, in the same order as the two target edits.
    m_lookupNota = new TCriadorLookup(
        EditNum, {EditSerie, EditNFCod}, bbLNum,
        kv::ProvedorFixo(QStringLiteral("select nfserie, nfcod, nfparcod, pardes, nfempparcod") + notas
                             + QStringLiteral("and nfnum = :0"),
                         QStringLiteral("select nfnum as Número, nfserie as Série, nfcod as Código, nfparcod as "
                                        "Parceiro, pardes as Nome")
                             + notas
                             + QStringLiteral("and cast(nfnum as varchar(254)) like :0 order by nfnum desc, nfserie "
                                              "desc")));

    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
}

TFormImprRascNF::~TFormImprRascNF()
{
    if (FormImprRascNF == this)
        FormImprRascNF = nullptr;
}

void TFormImprRascNF::FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift)
{
    // F1 opens help context 115 and stops there; every other key goes to the base form's handling.
    if (Key == VK_F1) {
        Application().HelpContext(115);
        return;
    }
    TFormBase::FormKeyDown(Sender, Key, Shift);
}

QString TFormImprRascNF::Parametros() const
{
    // A code that is no whole number is refused, never sent as 0 ("all").
    const auto codigo = [](const TEdit *e) { return QString::number(TextoParaInteiro(e->Text())); };
    // Each edit is converted on its own and written after its key, in the order loading, invoice
    // code, order, model.
    return QStringLiteral("P_CARCOD=") + codigo(EditCar) + QStringLiteral("&P_NFCOD=") + codigo(EditNFCod)
           + QStringLiteral("&P_PVCOD=") + codigo(EditPed) + QStringLiteral("&P_STA=")
           + QString::number(qMax(0, CBModelo->ItemIndex()));
}

void TFormImprRascNF::tbImprimirClick(TObject *)
{
    Aguarde(2);
    const QList<QWidget *> controles{PanelDados, tbImprimir, tbSair};
    HabilitarControlesSemCor(controles, false);
    // Restaura is declared after controles, so on every return it closes the wait and re-enables
    // the screen while the list is still alive.
    struct Restaura {
        const QList<QWidget *> &c;
        ~Restaura()
        {
            FechaAguarde();
            HabilitarControlesSemCor(c, true);
        }
    } restaura{controles};

    // The edits are normalized in place first, so the emptiness test and the validation see the
    // cleaned text.
    for (TEdit *e : {EditCar, EditPed, EditNum})
        e->SetText(LimpaListaFaixas(e->Text()));
    if (EditCar->Text().isEmpty() && EditPed->Text().isEmpty() && EditNum->Text().isEmpty()) {
        Mensagem(QStringLiteral("Informe a fórmula corretamente."), 4);
        return;
    }
    QStringList itens;
    // Any invalid list stops the print here, before the invoice lookup runs.
    for (TEdit *e : {EditCar, EditPed, EditNum})
        if (!e->Text().isEmpty() && !ValidaFormulaFaixas(e->Text(), itens))
            return;
    // A number typed without leaving its field has not been looked up: the
    // draft is of the invoice it names, never of none.
    if (!EditNum->Text().isEmpty() && EditNFCod->Text().trimmed().isEmpty()
        && (!m_lookupNota->ExecutarLookup(EditNum) || EditNFCod->Text().trimmed().isEmpty()))
        return;
    // Parametros reads the edits as they stand after the lookup, so an EditNFCod just filled by it
    // is sent.
    GerenciadorImpressao(QStringLiteral("RASCUNHO_NF"), Parametros());
}
