/*
 * Builds the future-delivery chooser: an optional loading code at the top, the matching invoices
 * in one read-only grid and the current invoice's items in another. The list's statement comes
 * from kv::SQLNotasVendaFutura for Modo, SoEmissaoPropria, FiltroAdicional and JuncaoAdicional,
 * bound to the company's code and, when a loading is typed, to its number. CarregarNotas is the
 * only place that reopens the list, and each scroll of the list reopens the items. Editing the
 * loading code closes both queries until a known code, a cleared code or the search reloads them.
 * Escolhe ends the dialog with mrOk while a row is current.
 */
#include "invoicing/issue/TFormLNFVF.h"

#include "core/Mensagem.h"
#include "core/PerguntaTexto.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/ValidacaoCodigo.h"
#include "core/ValoresTexto.h"
#include "invoicing/issue/EntregaVendaFutura.h"
#include "platform/db/TField.h"
#include "platform/db/TFieldType.h"
#include "registers/RotinasCadastros.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <optional>

namespace {

// The loading statements: only loadings of the company holding an invoice
// of a sale, return or transfer type, in the status the company invoices
// them ('AE' with the gate, else 'FT').
QString sqlCarregamento(bool busca)
{
    // The company's code is spliced into the text as a number, so :0 stays the statement's only
    // parameter.
    const QString empresa = QString::number(CodigoEmpresa);
    // The gate flag is trimmed before the comparison, so a padded 'S ' still selects 'AE'.
    const QString status =
        RetornaValor(QStringLiteral("select confportaria from conf where confempparcod=:0"), CodigoEmpresa)
                    .toString()
                    .trimmed()
                == QLatin1String("S")
            ? QStringLiteral("AE")
            : QStringLiteral("FT");
    // busca picks the search variant: carcod becomes the first column, the code is compared as
    // text with like (so the bound pattern decides what matches), and rows are ordered by code.
    // Otherwise the exact code is matched, and only date and driver come back, filling the two
    // read-only edits in that order. The group by collapses the invoices of one loading into a
    // single row; a loading holding five invoices lists once.
    return (busca ? QStringLiteral("select carcod        ,carcadhorario as data        ,pardes as motorista")
                  : QStringLiteral("select        carcadhorario as data        ,pardes as motorista"))
           + QStringLiteral(" from opnf      join nf on opnfcod = nfopnfcod                 and opnftopnfcod in "
                            "('VE','BO','SR','TR','VV')      ")
           + (busca ? QStringLiteral("join car on cast(carcod as varchar(254)) like :0 ")
                    : QStringLiteral("join car on carcod = :0 "))
           + QStringLiteral("                 and carempparcod = ") + empresa
           + QStringLiteral("                 and carsta <> 'EX'                  and carcod = nfcarcod      left "
                            "join par on parcod = carmotparcod where carsta = '")
           + status + QStringLiteral("' group by carcod,carcadhorario,pardes ")
           + (busca ? QStringLiteral("order by carcod ") : QString());
}

} // namespace

TFormLNFVF::TFormLNFVF(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FormLNFVF"));
    SetCaption(QStringLiteral("Lançamento de Venda Futura [v20.07.20.01]"));
    SetKeyPreview(true);
    resize(820, 560);

    PanelCar = new TPanel(this);
    PanelCar->SetName(QStringLiteral("PanelCar"));
    PanelCar->setGeometry(0, 0, 820, 64);
    PanelCar->setVisible(false);
    GBCar = new TGroupBox(PanelCar, QStringLiteral("Carregamento"));
    GBCar->SetName(QStringLiteral("GBCar"));
    GBCar->setGeometry(4, 2, 480, 58);
    GBCar->setVisible(false);
    EditCarCod = new TEdit(GBCar);
    EditCarCod->SetName(QStringLiteral("EditCarCod"));
    EditCarCod->SetMaxLength(8);
    EditCarCod->SetBounds(8, 24, 70, 22);
    bbCar = new TBitBtn(GBCar);
    bbCar->SetName(QStringLiteral("bbCar"));
    bbCar->SetHint(QStringLiteral("Listagem de Carregamentos"));
    bbCar->SetBounds(80, 24, 24, 22);
    EditCarData = new TEdit(GBCar);
    EditCarData->SetName(QStringLiteral("EditCarData"));
    EditCarData->SetReadOnly(true);
    EditCarData->SetBounds(108, 24, 140, 22);
    EditMotorista = new TEdit(GBCar);
    EditMotorista->SetName(QStringLiteral("EditMotorista"));
    EditMotorista->SetReadOnly(true);
    EditMotorista->SetBounds(252, 24, 220, 22);
    RGDev = new TRadioGroup(PanelCar, QStringLiteral("Devolução"));
    RGDev->SetName(QStringLiteral("RGDev"));
    RGDev->SetItems({QStringLiteral("Total"), QStringLiteral("Parcial")});
    RGDev->SetItemIndex(1);
    RGDev->SetBounds(490, 2, 200, 58);
    RGDev->setVisible(false);

    QueryNF.SetName(QStringLiteral("QueryNF"));
    QueryNF.SetDatabase(vuzov);
    DsNF.SetDataSet(&QueryNF);
    // AutoEdit is off, so typing in a grid never puts the list into edit.
    DsNF.AutoEdit = false;
    auto *gbNF = new TGroupBox(this, QStringLiteral("Notas Fiscais de Venda"));
    gbNF->setGeometry(0, 66, 820, 240);
    DBGridNF = new TDBGrid(gbNF);
    DBGridNF->SetName(QStringLiteral("DBGridNF"));
    DBGridNF->SetReadOnly(true);
    DBGridNF->SetDataSource(&DsNF);
    DBGridNF->setGeometry(4, 18, 812, 218);
    // ParDes is a calculated field. Each row's partner name is read by its own query from nfparcod
    // when the fields are calculated, and only the grid uses it.
    QueryNF.AddField(QStringLiteral("ParDes"), ftString, fkCalculated, 40);
    QueryNF.OnCalcFields = [](TDataSet *d) {
        d->FieldByName(QStringLiteral("ParDes"))
            ->SetValue(RetornaValor(QStringLiteral("select cast(pardes as varchar(254)) from par where parcod=:0"),
                                    d->FieldByName(QStringLiteral("nfparcod"))->AsInteger()));
    };
    const char *const colunasNF[][2] = {{"nfnum", "Número"},       {"nfserie", "Série"},        {"nfparcod", "Cliente"},
                                        {"ParDes", "Descrição"},   {"nfdtemi", "Dt. Emi"},      {"nfcadhorario", "Dt. Lan"},
                                        {"nfvl", "Valor"}};
    for (const auto &c : colunasNF)
        DBGridNF->AddColumn(QLatin1String(c[0]))->Title()->SetCaption(QString::fromUtf8(c[1]));

    QueryNFItens.SetName(QStringLiteral("QueryNFItens"));
    QueryNFItens.SetDatabase(vuzov);
    // The invoice code is the only parameter. qtde_disp_devol is the sold quantity less the
    // returns not deleted that point back to this invoice, matched by product and packaging. For
    // example, 10 sold with 4 returned leaves 6; an item never returned shows its whole quantity
    // through coalesce.
    QueryNFItens.SQL.SetText(QStringLiteral(
        "select nfinfnum,nfinfserie,nfinfempparcod,nfinfparcod,nfiprocod,proref,prodes,nfiuvedes,nficstcod,"
        "nficfopcod,nfiqtde as qtde,nfiqtde - coalesce(qtde_devolvida,0) as qtde_disp_devol,nfivl as valor "
        "from pro join nfi on nfinfcod = :0 and nfiprocod = procod join marcas on marcascod = promarcascod "
        "join uve on uvecod = nfiuvecod and uveprocod = procod "
        "left join (select nfdevolnfcod,nfiprocod as devprocod,nfiuvecod as devuvecod,sum(nfiqtde) as "
        "qtde_devolvida from nf join nfi on nfcod = nfinfcod where nfsta <>'EX' group by nfdevolnfcod,nfiprocod,"
        "nfiuvecod) dev on dev.nfdevolnfcod = nfinfcod and devprocod = nfiprocod and devuvecod = nfiuvecod "
        "order by proref,nfiprocod"));
    DsNFItens.SetDataSet(&QueryNFItens);
    DsNFItens.AutoEdit = false;
    auto *gbItens = new TGroupBox(this, QStringLiteral("Itens"));
    gbItens->setGeometry(0, 308, 820, 226);
    DBGridItens = new TDBGrid(gbItens);
    DBGridItens->SetName(QStringLiteral("DBGridItens"));
    DBGridItens->SetReadOnly(true);
    DBGridItens->SetDataSource(&DsNFItens);
    DBGridItens->setGeometry(4, 18, 812, 204);
    StatusBar1 = new TStatusBar(this);
    StatusBar1->SetName(QStringLiteral("StatusBar1"));
    StatusBar1->AddPanel(300);

    // The binder brings the digits-only typing, Space for the search and the
    // check of a changed code on exit; a known (or cleared) code reloads the
    // list, a code left unknown keeps the list closed.
    new TCriadorLookup(EditCarCod, {EditCarData, EditMotorista}, bbCar,
                       [](QObject *, quint8 tipo, QString &sql) { sql = sqlCarregamento(tipo != 1); });
    // The binder's own handlers are saved before they are replaced, and each wrapper calls them
    // first, so the binder's checks and clearing still run.
    const TNotifyEvent confere = EditCarCod->OnExit;
    const TNotifyEvent limpa = EditCarCod->OnChange;
    // Any edit of the code makes the shown list stale, so both queries are closed at once.
    EditCarCod->OnChange = [this, limpa](TObject *s) {
        if (limpa)
            limpa(s);
        QueryNF.Close();
        QueryNFItens.Close();
    };
    const TNotifyEvent busca = bbCar->OnClick;
    // The list is reloaded after the search whether or not a loading was picked; with the code
    // unchanged, it shows the same rows again.
    bbCar->OnClick = [this, busca](TObject *s) {
        if (busca)
            busca(s);
        CarregarNotas();
    };
    EditCarCod->OnExit = [this, confere](TObject *s) {
        if (confere)
            confere(s);
        const QString codigo = EditCarCod->Text().trimmed();
        // Whether a code is known is judged by the exact-match statement (busca false), so only a
        // whole code counts. A prefix that the search would accept does not.
        if (!codigo.isEmpty()
            && kv::CodigoInexistente(VariantsParaTexto(RetornaValor(sqlCarregamento(false), codigo))))
            return;
        CarregarNotas();
    };

    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyPress = [this](TObject *s, QChar &k) { FormKeyPress(s, k); };
    QueryNF.AfterScroll = [this](TDataSet *d) { QueryNFAfterScroll(d); };
    DBGridNF->OnTitleClick = [this](TColumn *c) { DBGridNFTitleClick(c); };
    // A double click is ignored while the loading code edit holds the focus.
    for (TDBGrid *g : {DBGridNF, DBGridItens})
        g->OnDblClick = [this](TObject *) {
            if (!EditCarCod->hasFocus())
                Escolhe();
        };
}

TFormLNFVF::~TFormLNFVF() = default;

void TFormLNFVF::FormShow(TObject *)
{
    // 'L' shows the loading box and clears the total/partial choice to index -1. 'N' also shows
    // the choice and keeps its default, index 1 ('Parcial'). Any other mode leaves the loading
    // panel hidden.
    if (Modo == QLatin1Char('L')) {
        PanelCar->setVisible(true);
        GBCar->setVisible(true);
        SetCaption(QStringLiteral("Listando Notas de Venda Futura"));
        RGDev->SetItemIndex(-1);
    } else if (Modo == QLatin1Char('N')) {
        PanelCar->setVisible(true);
        GBCar->setVisible(true);
        RGDev->setVisible(true);
        SetCaption(QStringLiteral("Lançamento de Venda Futura"));
    }
    // The list is loaded at once, so it is already filled before any loading is typed.
    EditCarCod->setFocus();
    CarregarNotas();
}

void TFormLNFVF::CarregarNotas()
{
    QueryNF.Close();
    QueryNFItens.Close();
    // The loading code is typed: only a whole number reaches the statement,
    // and as a parameter; anything else is refused, never taken as none.
    const std::optional<int> carregamento = kv::InteiroDoCampo(EditCarCod->Text(), QStringLiteral("Carregamento"));
    // Without a number, only the company's code is bound, and the statement is asked for with
    // numero false. A code of 57 gives the values {company, 57}.
    const bool numero = carregamento.has_value();
    QVariantList valores{CodigoEmpresa};
    if (numero)
        valores << *carregamento;
    kv::AbreComValores(QueryNF, kv::SQLNotasVendaFutura(Modo, SoEmissaoPropria, FiltroAdicional, numero, JuncaoAdicional),
                   valores);
}

void TFormLNFVF::QueryNFAfterScroll(TDataSet *)
{
    // The items are closed first, so an empty list never keeps the items of an earlier invoice.
    QueryNFItens.Close();
    if (QueryNF.IsEmpty())
        return;
    kv::AbreComValores(QueryNFItens, QueryNFItens.SQL.Text(),
                   {QueryNF.FieldByName(QStringLiteral("nfcod"))->AsInteger()});
}

void TFormLNFVF::Escolhe()
{
    // Only mode 'N' requires the total/partial choice, and it is checked before the list. In 'L'
    // the group stays hidden, and its cleared index is never checked.
    if (Modo == QLatin1Char('N') && RGDev->ItemIndex() < 0) {
        Mensagem(QStringLiteral("Selecione Devolução Total/Parcial"), 4);
        return;
    }
    // With no open list or no row, nothing is chosen and the dialog stays open.
    if (!QueryNF.Active() || QueryNF.IsEmpty())
        return;
    SetModalResult(mrOk);
}

void TFormLNFVF::FormKeyPress(TObject *, QChar &Key)
{
    // Key preview is on, so Esc cancels from any control on the form.
    if (Key == QChar(27)) {
        SetModalResult(mrCancel);
        return;
    }
    // Enter in the code edit reloads the list without choosing. The key is left as it is here,
    // unlike in the grids' case below.
    if (Key == QChar(13) && EditCarCod->hasFocus()) {
        CarregarNotas();
        return;
    }
    // In the grids Enter is consumed, so the grid does not handle it as well.
    if (Key == QChar(13) && (DBGridNF->hasFocus() || DBGridItens->hasFocus())) {
        Key = QChar();
        Escolhe();
    }
}

void TFormLNFVF::DBGridNFTitleClick(TColumn *Column)
{
    // A column with no field, the calculated ParDes or a closed list gives no search.
    TField *campo = QueryNF.FindField(Column->FieldName());
    if (!campo || campo->Calculated() || !QueryNF.Active())
        return;
    QString texto;
    if (!kv::PerguntaTexto(QStringLiteral("Busca de Notas"),
                    QStringLiteral("Informe (o/a) ") + Column->Title()->Caption() + QStringLiteral("."), texto))
        return;
    // The first row whose value starts with the text, case aside.
    const int marca = QueryNF.RecNo();
    // The loop stops with the matching row current. A full pass with no match returns to the row
    // that was current before, so row 4 stays current when nothing starts with the text.
    for (QueryNF.First(); !QueryNF.Eof(); QueryNF.Next())
        if (campo->AsString().startsWith(texto, Qt::CaseInsensitive))
            return;
    QueryNF.SetRecNo(marca);
    Mensagem(QStringLiteral("Nota não encontrada."), 8);
}
