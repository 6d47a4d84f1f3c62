/*
 * Runs the screen for representative movements on top of the CRUD register base. The constructor
 * lays out the company and representative code edits with their lookups, plus the posting-date
 * picker, value, nature, status and a history memo, and then wires the toolbar and state
 * callbacks. CriarModulo creates the data module whose source the nature and status controls bind
 * to. The date picker and the memo are not bound to the dataset: MudouRegistro loads them from the
 * database for a saved row, and tbGravarClick writes them back inside one transaction. MudouEstado
 * enables the lookup buttons, the picker and the memo only while editing.
 */
#include "registers/TFormRCAMv.h"

#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TCriadorLookup.h"
#include "core/ValidacaoCodigo.h"
#include "core/ValidarCampo.h"
#include "core/TelaDigitada.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "registers/TDMRCAMv.h"

#include <QApplication>

// The global instance pointer, which the destructor clears only when it still points at this form.
TFormRCAMv *FormRCAMv = nullptr;

TFormRCAMv::TFormRCAMv(QWidget *parent) : kv::FormCadastroCRUD(parent)
{
    SetName(QStringLiteral("FormRCAMv"));
    SetCaption(QStringLiteral("Manutenção de Movimentações de RCA"));
    PanelCodigo->SetCaption(QStringLiteral("MOVIMENTAÇÕES DE RCA"));
    resize(640, 420);

    DBEditEmp = EditRotulado(QStringLiteral("rcamvempparcod"), 10, 10, 80, QStringLiteral("Empresa"));
    DBEditEmp->SetName(QStringLiteral("DBEditEmp"));
    bbEmp = BotaoLista("bbEmp", "Listagem de Empresas", 94, 28);
    EditEmpDes = EditDescricao("EditEmpDes", 122, 28, 360);
    DBEditRca = EditRotulado(QStringLiteral("rcamvrcaparcod"), 10, 56, 80, QStringLiteral("Rca"));
    DBEditRca->SetName(QStringLiteral("DBEditRca"));
    bbRca = BotaoLista("bbRca", "Listagem de RCAs", 94, 74);
    EditRcaDes = EditDescricao("EditRcaDes", 122, 74, 360);
    // Both code edits accept at most six characters.
    for (TDBEdit *e : {DBEditEmp, DBEditRca})
        e->SetMaxLength(6);

    auto *l = new TLabel(Painel, QStringLiteral("Dt.Lanc."));
    l->SetBounds(10, 102, 100, 16);
    DTPLanc = new TDateTimePicker(Painel);
    DTPLanc->SetName(QStringLiteral("DTPLanc"));
    DTPLanc->SetBounds(10, 120, 110, 22);
    DBEditValor = EditRotulado(QStringLiteral("rcamvvalor"), 130, 102, 110, QStringLiteral("Valor"));
    DBEditValor->SetName(QStringLiteral("DBEditValor"));
    DBEditValor->SetMaxLength(9);
    DBEditValor->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    DBRGNatureza = new TDBRadioGroup(Painel, QStringLiteral("Natureza"));
    DBRGNatureza->SetName(QStringLiteral("DBRGNatureza"));
    DBRGNatureza->SetItems({QStringLiteral("Crédito"), QStringLiteral("Débito")});
    // The values follow the item order, so Crédito stores "C" and Débito stores "D" in
    // rcamvnatureza.
    DBRGNatureza->SetValues({QStringLiteral("C"), QStringLiteral("D")});
    DBRGNatureza->SetColumns(2);
    DBRGNatureza->SetBounds(250, 100, 220, 44);
    DBCBAtiva = new TDBCheckBox(Painel, QStringLiteral("Ativa"));
    DBCBAtiva->SetName(QStringLiteral("DBCBAtiva"));
    DBCBAtiva->SetBounds(480, 118, 80, 20);
    // A checked box stores "A" and an unchecked one stores "I" in rcamvsta, once CriarModulo binds
    // it.
    DBCBAtiva->SetValueChecked(QStringLiteral("A"));
    DBCBAtiva->SetValueUnchecked(QStringLiteral("I"));
    l = new TLabel(Painel, QStringLiteral("Histórico"));
    l->SetBounds(10, 150, 100, 16);
    MemoHistorico = new TMemo(Painel);
    MemoHistorico->setObjectName(QStringLiteral("MemoHistorico"));
    MemoHistorico->setGeometry(10, 168, 600, 150);

    // One provider serves both lookups, and RetornaSQL tells them apart by the sender.
    const TProvedorSQL provedor = [this](QObject *s, quint8 t, QString &sql) { RetornaSQL(s, t, sql); };
    new TCriadorLookup(DBEditEmp, {EditEmpDes}, bbEmp, provedor);
    new TCriadorLookup(DBEditRca, {EditRcaDes}, bbRca, provedor);

    FocoBusca = DBEditEmp;
    // The table par is joined twice, as e for the company and as r for the representative, so each
    // code in a row gets its own description column.
    const QString colunas = QStringLiteral(
        "select rcamvcod,rcamvvalor,rcamvsta,rcamvdtlanc        ,rcamvrcaparcod as RCA,r.pardes as Rca_Descricao    "
        "    ,rcamvempparcod as Empresa,e.pardes as Empresa_Descricao from rcamv      join par e on e.parcod = "
        "rcamvempparcod      join par r on r.parcod = rcamvrcaparcod ");
    // The search casts the code to text so a LIKE pattern can match it, so "12%" finds 12 and 120.
    // Both the search and the full listing put the newest codes first.
    Textos = {QStringLiteral("rcamvcod"), QStringLiteral("a Movimentação "),
              colunas + QStringLiteral("where cast(rcamvcod as varchar(20)) like :0 order by rcamvcod desc"),
              QStringLiteral("Movimentação de RCA"), colunas + QStringLiteral("order by rcamvcod desc")};
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(38); };
    EstadoCRUD1.aoMudarDeEstado = [this](TEstadoTela e) { MudouEstado(e); };
    EstadoCRUD1.aoMudarDeRegistro = [this](TDataSet *d) { MudouRegistro(d); };
}

TFormRCAMv::~TFormRCAMv()
{
    if (FormRCAMv == this)
        FormRCAMv = nullptr;
}

kv::ModuloCadastroSimples *TFormRCAMv::CriarModulo()
{
    // The status and nature controls can only be bound here, because the data module and its
    // source exist only from this call on.
    DMRCAMv = new TDMRCAMv(this);
    DBCBAtiva->SetDataSource(&DMRCAMv->Ds);
    DBCBAtiva->SetDataField(QStringLiteral("rcamvsta"));
    DBRGNatureza->SetDataSource(&DMRCAMv->Ds);
    DBRGNatureza->SetDataField(QStringLiteral("rcamvnatureza"));
    return DMRCAMv;
}

void TFormRCAMv::RetornaSQL(QObject *Sender, quint8 Tipo, QString &SQL)
{
    // Any sender other than DBEditEmp gets the rca join. Joining emp or rca keeps only the par
    // rows that are companies or representatives. With DBEditEmp and Tipo 1 the SQL is "select
    // pardes from par join emp on empparcod = parcod where parcod = :0". A Tipo other than 1 or 2
    // leaves SQL unchanged.
    const char *papel = Sender == DBEditEmp ? "emp on empparcod" : "rca on rcaparcod";
    if (Tipo == 1)
        SQL = QStringLiteral("select pardes from par      join %1 = parcod where parcod = :0").arg(QLatin1String(papel));
    else if (Tipo == 2)
        SQL = QStringLiteral("select parcod as Codigo,pardes as Descricao        ,parfan as Fantasia from par       "
                             "join %1 = parcod where pardes like :0 order by pardes")
                  .arg(QLatin1String(papel));
}

void TFormRCAMv::tbNovoClick(TObject *)
{
    // Novo runs first so the new row exists before the unbound controls are reset. The picker then
    // starts at the server's date and time.
    Controle()->Novo();
    DTPLanc->SetDateTime(DataHoraServidor());
    MemoHistorico->Clear();
    DBEditEmp->setFocus();
}

void TFormRCAMv::tbGravarClick(TObject *)
{
    TDataSet *ds = &DMRCAMv->Q;
    // Outside edit or insert there is nothing to save, and the click does nothing.
    if (ds->State() != dsEdit && ds->State() != dsInsert)
        return;
    // The memo is not bound, so its text is read here and written by a separate update once the
    // row has been saved.
    const QString historico = MemoHistorico->Text();
    // Nothing was stored: the movement is given back as typed, its history
    // with it, for the user to correct and save again.
    kv::TelaDigitada digitada(this, {ds});
    // Every failure path rolls the transaction back first and then puts back the values the user
    // typed.
    auto desfaz = [&] {
        TControleTransacao::DesfazerTransacao(this);
        digitada.Restaura();
    };
    TControleTransacao::IniciarTransacao(this);
    try {
        QWidget *foco = QApplication::focusWidget();
        // When the focus is still in one of the code edits, ConfereCodigo checks that code with
        // the same lookup SQL before anything is written.
        if (foco == DBEditEmp || foco == DBEditRca)
            ConfereCodigo(foco, [this](QObject *s, quint8 t, QString &sql) { RetornaSQL(s, t, sql); });
        // The picker's date is copied into the row before Gravar, so it is saved with the row.
        ds->FieldByName(QStringLiteral("rcamvdtlanc"))->SetAsDate(DTPLanc->Date());
        Controle()->Gravar();
        // This runs after Gravar, so rcamvcod already holds the code of the saved row, including a
        // row that was just inserted.
        ExecutaSQL(QStringLiteral("update rcamv set rcamvhistorico = :0 where rcamvcod = :1 "),
                   QVariantList{historico, ds->FieldByName(QStringLiteral("rcamvcod"))->AsInteger()});
        TControleTransacao::ConfirmarTransacao(this);
    } catch (const EAbort &) {
        desfaz();
        return;
    } catch (const TExcecaoDataSet &e) {
        desfaz();
        // For a dataset error tied to a field, the focus goes to that field's control before the
        // message is shown.
        if (e.Campo())
            e.Campo()->FocusControl();
        Mensagem(e.Message(), 4);
        return;
    } catch (const kv::BaseException &e) {
        desfaz();
        Mensagem(e.message(), 4);
        return;
    }
    // The cached updates are committed only after the database transaction succeeded. The unbound
    // controls are then reloaded from the stored row.
    ds->CommitUpdates();
    digitada.Gravada();
    MudouRegistro(ds);
}

void TFormRCAMv::MudouRegistro(TDataSet *DataSet)
{
    const int codigo = DataSet->FieldByName(QStringLiteral("rcamvcod"))->AsInteger();
    // A code of zero or less means the row is not saved yet. The picker and the memo are then left
    // untouched.
    if (codigo <= 0)
        return;
    DTPLanc->SetDate(DataSet->FieldByName(QStringLiteral("rcamvdtlanc"))->AsDate());
    MemoHistorico->SetText(
        RetornaValor(QStringLiteral("select rcamvhistorico from rcamv where rcamvcod =:0 "), codigo).toString());
    // Both descriptions come from one query through subselects. The edits are listed in column
    // order, the representative first and the company second.
    PreencherPorSQL(QStringLiteral("select        (select pardes from par where parcod = rcamvrcaparcod) as rca,      "
                                   " (select pardes from par where parcod = rcamvempparcod) as empresa from rcamv "
                                   "where rcamvcod  = :0 "),
                    codigo, {EditRcaDes, EditEmpDes});
}

void TFormRCAMv::MudouEstado(TEstadoTela estado)
{
    // Any state other than tetConsulta counts as editing.
    const bool editando = estado != tetConsulta;
    for (QWidget *w : std::initializer_list<QWidget *>{bbEmp, bbRca, DTPLanc, MemoHistorico})
        w->setEnabled(editando);
}
