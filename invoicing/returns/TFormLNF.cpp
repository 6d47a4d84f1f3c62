/*
 * Lists the invoices a return can start from, in a mode set through Modo before showing: sales for
 * a new return ('N'), customer returns to look up ('L'), or entries for any other mode. LinhasSQL
 * builds the statement from the mode, the caller's extra join and filter, and the typed loading
 * code; FormShow lays the panels out for the mode and loads the list. m_carregamento keeps the
 * last loading code validated or picked, and the edit's change, exit and Enter handlers compare
 * against it to decide when to empty, check or reload. Before a choice, ConfereEscolha refuses
 * invoices with nothing left to return.
 */
#include "invoicing/returns/TFormLNF.h"

#include "core/DialogosBusca.h"
#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "invoicing/cancellation/TelasNotaFiscal.h"
#include "platform/db/Decimal.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QVariantList>

TFormLNF *FormLNF = nullptr;

namespace {

// The quantities already returned of one invoice, per product and packaging,
// on returns not cancelled.
const char *const kDevolvidas =
    "(select nfdevolnfcod, nfiprocod as devprocod, nfiuvecod as devuvecod, sum(nfiqtde) as devqtde "
    "from nf join nfi on nfinfcod = nfcod where nfsta <> 'EX' and nfdevolnfcod = :1 "
    "group by nfdevolnfcod, nfiprocod, nfiuvecod) dev "
    "on dev.nfdevolnfcod = nfinfcod and devprocod = nfiprocod and devuvecod = nfiuvecod ";

} // namespace

TFormLNF::TFormLNF(QWidget *parent) : TFormEscolhaNota(parent)
{
    SetName(QStringLiteral("FormLNF"));
    SetCaption(QStringLiteral("Lançamento de Devolução de Nota Fiscal [v22.11.29.01]"));

    PanelCar = new TPanel(this);
    PanelCar->SetName(QStringLiteral("PanelCar"));
    PanelCar->SetAlign(alTop);
    PanelCar->SetHeight(64);
    // Hidden until FormShow knows the mode; in modes other than 'N' and 'L' the loading panel
    // stays hidden.
    PanelCar->SetVisible(false);
    GBCar = new TGroupBox(PanelCar, QStringLiteral("Carregamento"));
    GBCar->SetName(QStringLiteral("GBCar"));
    GBCar->SetBounds(4, 2, 480, 58);
    GBCar->SetVisible(false);
    EditCarCod = new TEdit(GBCar);
    EditCarCod->SetName(QStringLiteral("EditCarCod"));
    EditCarCod->SetBounds(8, 24, 70, 21);
    EditCarCod->SetMaxLength(8);
    bbCar = new TSpeedButton(GBCar);
    bbCar->SetName(QStringLiteral("bbCar"));
    bbCar->SetBounds(80, 24, 23, 21);
    bbCar->SetHint(QStringLiteral("Listagem de Carregamentos"));
    EditCarData = new TEdit(GBCar);
    EditCarData->SetName(QStringLiteral("EditCarData"));
    EditCarData->SetBounds(108, 24, 120, 21);
    EditCarData->SetReadOnly(true);
    EditMotorista = new TEdit(GBCar);
    EditMotorista->SetName(QStringLiteral("EditMotorista"));
    EditMotorista->SetBounds(232, 24, 240, 21);
    EditMotorista->SetReadOnly(true);
    RGDev = new TRadioGroup(PanelCar, QStringLiteral("Devolução"));
    RGDev->SetName(QStringLiteral("RGDev"));
    RGDev->SetBounds(490, 2, 200, 58);
    RGDev->SetColumns(2);
    RGDev->SetItems({QStringLiteral("Total"), QStringLiteral("Parcial")});
    RGDev->SetItemIndex(1);
    RGDev->SetVisible(false);

    // The invoice appears twice, as :0 and as :1 inside the returned-quantity subquery, and
    // QueryNFAfterScroll sets both. An item sold 10, with 3 on a live return and 2 on one with
    // nfsta 'EX', shows 10 and 7 available.
    QueryNFItens.SQL.SetText(
        QStringLiteral("select nfinfnum, nfinfserie, nfinfempparcod, nfinfparcod, nfiprocod, proref, prodes, nfiuvedes, "
                       "nficstcod, nficfopcod, nfiqtde as qtde, nfiqtde - coalesce(devqtde,0) as qtde_disp_devol, "
                       "nfivl as valor from pro join nfi on nfinfcod = :0 and nfiprocod = procod join marcas on "
                       "marcascod = promarcascod join uve on uvecod = nfiuvecod and uveprocod = procod left join ")
        + QLatin1String(kDevolvidas) + QStringLiteral("order by proref, nfiprocod"));

    kv::ColunaNota(DBGridNF, "nfnum", QStringLiteral("Número"), 70);
    kv::ColunaNota(DBGridNF, "nfserie", QStringLiteral("Série"), 40);
    kv::ColunaNota(DBGridNF, "nfparcod", QStringLiteral("Cliente"), 60);
    kv::ColunaNota(DBGridNF, "pardes", QStringLiteral("Descrição"), 240);
    kv::ColunaNota(DBGridNF, "nfdtemi", QStringLiteral("Dt. Emi"), 80);
    kv::ColunaNota(DBGridNF, "nfcadhorario", QStringLiteral("Dt. Lan"), 120);
    kv::ColunaNota(DBGridNF, "nfvl", QStringLiteral("Valor"), 90);
    kv::ColunaNota(DBGridItens, "nfiprocod", QStringLiteral("Cód.Prod"), 60);
    kv::ColunaNota(DBGridItens, "proref", QStringLiteral("Ref"), 70);
    kv::ColunaNota(DBGridItens, "prodes", QStringLiteral("Produto"), 220);
    kv::ColunaNota(DBGridItens, "nfiuvedes", QStringLiteral("Embalagem"), 90);
    kv::ColunaNota(DBGridItens, "nficstcod", QStringLiteral("CST"), 40);
    kv::ColunaNota(DBGridItens, "nficfopcod", QStringLiteral("CFOP"), 50);
    kv::ColunaNota(DBGridItens, "qtde", QStringLiteral("Qtde"), 70);
    kv::ColunaNota(DBGridItens, "qtde_disp_devol", QStringLiteral("Qt.Disp.Devol"), 80);
    kv::ColunaNota(DBGridItens, "valor", QStringLiteral("Valor"), 90);

    OnShow = [this](TObject *s) { FormShow(s); };
    EditCarCod->OnKeyPress = [this](TObject *s, QChar &k) { EditCarCodKeyPress(s, k); };
    EditCarCod->OnChange = [this](TObject *s) { EditCarCodChange(s); };
    EditCarCod->OnExit = [this](TObject *s) { EditCarCodExit(s); };
    bbCar->OnClick = [this](TObject *s) { bbCarClick(s); };
}

TFormLNF::~TFormLNF()
{
    // Clears the global only while it names this form.
    if (FormLNF == this)
        FormLNF = nullptr;
}

QString TFormLNF::SQLCarregamento(int empresa, bool busca)
{
    // Loadings are matched on status 'AE' when the company's confportaria is 'S', and on 'FT' for
    // any other value.
    const QString status =
        RetornaValor(QStringLiteral("select confportaria from conf where confempparcod=:0"), empresa).toString()
                == QLatin1String("S")
            ? QStringLiteral("AE")
            : QStringLiteral("FT");
    // The search variant adds the code as a column, matches it as text with LIKE and orders by
    // code; the lookup by code uses equality. The grouping gives each loading one row, however
    // many of its invoices have a listed operation type.
    return QStringLiteral("select ") + (busca ? QStringLiteral("carcod, ") : QString())
           + QStringLiteral("carcadhorario as data, pardes as motorista from opnf join nf on opnfcod = nfopnfcod "
                            "and opnftopnfcod in ('VE','BO','SR','TR','VV') join car on ")
           + (busca ? QStringLiteral("cast(carcod as varchar(254)) like :0") : QStringLiteral("carcod = :0"))
           + QStringLiteral(" and carempparcod = %1 and carsta <> 'EX' and carcod = nfcarcod left join par on parcod "
                            "= carmotparcod where carsta = '%2' group by carcod, carcadhorario, pardes ")
                 .arg(empresa)
                 .arg(status)
           + (busca ? QStringLiteral("order by carcod ") : QString());
}

QString TFormLNF::SQLQtdeRestante()
{
    // Sums each item's remaining quantity: items sold 10 (4 returned) and 5 (5 returned) give 6 +
    // 0 = 6. With no item rows the SUM is null. Callers bind the invoice to both :0 and :1.
    return QStringLiteral("select sum((nfiqtde - case when dev.devqtde is null then 0 else dev.devqtde end)) as "
                          "qtde_restante from nfi join pro on procod = nfiprocod join marcas on marcascod = "
                          "promarcascod left join ")
           + QLatin1String(kDevolvidas) + QStringLiteral("where nfinfcod = :0");
}

QStringList TFormLNF::LinhasSQL() const
{
    QStringList l;
    // Each invoice comes once (every join is on a key), so no DISTINCT: the
    // server reads the first page in the order of the company's number
    // index and stops there, instead of sorting every invoice first.
    l << QStringLiteral("select nfcod,nfnum,nfserie,nfempparcod,nfparcod,nfdtemi,nfvl,  ")
      << QStringLiteral("       nfcadhorario,nfdevolnum,nfdevolserie,nftipoemissao,nfdevolnfcod,  ")
      // The partner's name comes with the row rather than a query per row,
      // and can be searched like any column.
      << QStringLiteral("       (select cast(pardes as varchar(254)) from par where parcod = nfparcod) as pardes ")
      << QStringLiteral("from nf ") << QStringLiteral("     join opnf on opnfcod = nfopnfcod ");
    // The caller's join, such as kJuncaoNFeDevolucao, is used only for new returns and comes
    // before the WHERE.
    if (Modo == QLatin1Char('N'))
        l << JuncaoAdicional;
    // Busca finds this line by its leading "where" and its " like :0", so it must start with
    // "where" and keep the number condition first.
    l << QStringLiteral("where cast(nfnum as varchar(254)) like :0 and (nfsta<>'EX') and nfempparcod = %1")
             .arg(CodigoEmpresa);
    // The loading code is kept to digits by its edit; anything else lists nothing.
    const QString carga = EditCarCod->Text().trimmed();
    bool numero = false;
    const qlonglong codigo = carga.toLongLong(&numero);
    // An empty code adds an empty line, so the list covers every loading.
    l << (carga.isEmpty() ? QString() : QStringLiteral(" and nfcarcod=%1").arg(numero ? codigo : -1));
    // The operation type and direction pick what is listed: entries of type DC, DB or TR for
    // customer returns; outgoing operations other than AJ for sales; and entries other than DB, TR
    // and AJ otherwise.
    if (Modo == QLatin1Char('L'))
        l << QStringLiteral("and opnftopnfcod in ('DC','DB','TR')") << QStringLiteral("and opnfnat = 'E' ");
    else if (Modo == QLatin1Char('N'))
        l << QStringLiteral("and opnftopnfcod not in ('AJ')") << QStringLiteral("and opnfnat = 'S' ");
    else
        l << QStringLiteral("and opnftopnfcod not in ('DB','TR','AJ')") << QStringLiteral("and opnfnat = 'E' ");
    // FiltroAdicional becomes its own line after the last condition, so it must continue the
    // WHERE. The final ORDER BY line is the one Busca rewrites.
    l << FiltroAdicional << QStringLiteral("order by nfnum desc, nfserie desc");
    return l;
}

void TFormLNF::FormShow(TObject *)
{
    // Mode 'L' shows the loading but not the total/partial choice, and clears that choice;
    // ConfereEscolha checks the choice only in mode 'N'.
    if (Modo == QLatin1Char('L')) {
        PanelCar->SetVisible(true);
        GBCar->SetVisible(true);
        SetCaption(QStringLiteral("Listando Notas Fiscais de Devolução"));
        EditCarCod->SetFocus();
        RGDev->SetItemIndex(-1);
    } else if (Modo == QLatin1Char('N')) {
        PanelCar->SetVisible(true);
        GBCar->SetVisible(true);
        RGDev->SetVisible(true);
        SetCaption(QStringLiteral("Lançamento de Devolução de Nota Fiscal"));
        EditCarCod->SetFocus();
    } else {
        SetCaption(QStringLiteral("Listando Notas Fiscais de Entrada"));
    }
    CarregarNotas();
}

bool TFormLNF::ConfereEscolha()
{
    if (Modo == QLatin1Char('N') && RGDev->ItemIndex() < 0) {
        Mensagem(QStringLiteral("Selecione Devolução Total/Parcial"), 4);
        return false;
    }
    const int nota = QueryNF.Active() && !QueryNF.IsEmpty() ? QueryNF.FieldByName(QStringLiteral("nfcod"))->AsInteger() : 0;
    // The invoice is bound to both parameters of SQLQtdeRestante. This check runs in every mode,
    // and an empty list gives invoice 0.
    const QVariant restante = RetornaValor(SQLQtdeRestante(), QVariantList{nota, nota});
    // Compared as a decimal parsed from the text, so a sum read as 0.000 counts as zero. A null
    // sum is treated the same way.
    if (restante.isNull() || kv::Decimal::fromString(restante.toString()).isZero()) {
        Mensagem(QStringLiteral("Esta nota já foi devolvida completamente."), 4);
        return false;
    }
    return QueryNF.Active() && !QueryNF.IsEmpty();
}

void TFormLNF::DBGridNFDblClick(TObject *Sender)
{
    if (EditCarCod->hasFocus())
        return;
    TFormEscolhaNota::DBGridNFDblClick(Sender);
}

void TFormLNF::EditCarCodKeyPress(TObject *, QChar &Key)
{
    // Enter validates the code and Space opens the loading search; other keys go through SoNumero.
    if (Key == QChar(13)) {
        Key = QChar();
        ValidaCarregamento();
        return;
    }
    if (Key == QLatin1Char(' ')) {
        Key = QChar();
        bbCarClick(this);
        return;
    }
    SoNumero(Key);
}

void TFormLNF::EditCarCodChange(TObject *)
{
    // Typing back the last validated code keeps its date, driver and lists. Any other text empties
    // them and closes both lists until Enter, leaving the edit or the search reloads.
    if (EditCarCod->Text() == m_carregamento)
        return;
    EditCarData->Clear();
    EditMotorista->Clear();
    QueryNF.Close();
    QueryNFItens.Close();
}

void TFormLNF::EditCarCodExit(TObject *)
{
    // Only a code not yet validated is checked, so leaving the edit after Enter neither checks nor
    // reloads again.
    if (EditCarCod->Text() != m_carregamento)
        ValidaCarregamento();
}

void TFormLNF::ValidaCarregamento()
{
    // Recorded before the checks, so a rejected code is not checked again on exit and its message
    // shows once.
    m_carregamento = EditCarCod->Text();
    EditCarData->Clear();
    EditMotorista->Clear();
    if (!m_carregamento.trimmed().isEmpty()) {
        bool numero = false;
        const int codigo = m_carregamento.trimmed().toInt(&numero);
        // A rejected code returns without reloading, so the date and driver stay empty and the
        // list stays as the edit's change left it.
        if (!numero) {
            Mensagem(QStringLiteral("Código inválido."), 4);
            return;
        }
        const auto q = AbreConsulta(SQLCarregamento(CodigoEmpresa, false), codigo);
        if (q->IsEmpty()) {
            Mensagem(QStringLiteral("Código não cadastrado."), 4);
            return;
        }
        EditCarData->SetText(q->FieldByName(QStringLiteral("data"))->AsString().toUpper());
        EditMotorista->SetText(q->FieldByName(QStringLiteral("motorista"))->AsString().toUpper());
    }
    // An empty code also reaches here and lists the invoices of every loading.
    CarregarNotas();
}

void TFormLNF::bbCarClick(TObject *)
{
    // The search is given the code edit and the date and driver edits with a statement returning
    // those three columns; when it returns false, nothing here changes.
    if (!LocalizaLivre({EditCarCod}, {EditCarData, EditMotorista}, SQLCarregamento(CodigoEmpresa, true), false, true,
                       false))
        return;
    // The picked code counts as validated, so leaving the edit does not check it again.
    m_carregamento = EditCarCod->Text();
    CarregarNotas();
}
