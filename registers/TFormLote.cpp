/*
 * Builds the batch form on the shared register base: a product lookup, the batch number,
 * manufacture and expiry pickers, the laboratory, and a read-only description composed from these.
 * The dates live in plain pickers rather than bound fields. mostraDatas loads them on a new record
 * and on scroll, and BeforePost copies them into lotedtfab and lotedtvenc. m_semVencimento marks a
 * batch without expiry. Only a user change of the expiry picker clears it, told apart from loads
 * by m_mostrandoDatas. Deletion is refused while nfilote references the batch.
 */
#include "registers/TFormLote.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/RotinasGravacao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

TFormLote *FormLote = nullptr;

namespace {

// Every picker is 110 by 22, so callers give only parent, name and position.
TDateTimePicker *seletorData(QWidget *pai, const char *nome, int x, int y)
{
    auto *d = new TDateTimePicker(pai);
    d->SetName(QString::fromLatin1(nome));
    d->SetBounds(x, y, 110, 22);
    return d;
}

} // namespace

TFormLote::TFormLote(QWidget *parent) : TFormBaseCadastro(parent)
{
    SetName(QStringLiteral("FormLote"));
    SetCaption(QStringLiteral("Manutenção de Lote"));
    resize(640, 300);
    PanelTitulo->SetCaption(QStringLiteral("LOTE [v15.03.25.01]"));

    DBEditProCod = kv::EditDoCampo(GroupBoxCadastro, &DsLote, "DBEditProCod", "loteprocod", 120, 20, 70);
    DBEditProCod->SetMaxLength(6);
    bbPro = new TBitBtn(GroupBoxCadastro);
    bbPro->SetName(QStringLiteral("bbPro"));
    bbPro->SetBounds(194, 20, 24, 22);
    EditProDes = new TEdit(GroupBoxCadastro);
    EditProDes->SetName(QStringLiteral("EditProDes"));
    EditProDes->SetBounds(222, 20, 300, 22);
    EditProDes->SetReadOnly(true);
    DBEditPartida = kv::EditDoCampo(GroupBoxCadastro, &DsLote, "DBEditPartida", "lotepartida", 120, 52, 160);
    DTPDtFab = seletorData(GroupBoxCadastro, "DTPDtFab", 290, 52);
    DTPDtVenc = seletorData(GroupBoxCadastro, "DTPDtVenc", 410, 52);
    DBEditLab = kv::EditDoCampo(GroupBoxCadastro, &DsLote, "DBEditLab", "lotelab", 120, 84, 400);
    DBEditDes = kv::EditDoCampo(GroupBoxCadastro, &DsLote, "DBEditDes", "lotedes", 120, 116, 400);
    // Read-only because ComporDescricaoLote writes this field from the other inputs.
    DBEditDes->SetReadOnly(true);

    QueryLote.SQL.SetText(QStringLiteral("select * \nfrom lote\nwhere lotecod=:0"));
    USCadastro.DeleteSQL.SetText(QStringLiteral("delete from lote where lotecod = :OLD_lotecod"));
    kv::CampoCadastro(QueryLote, QStringLiteral("lotecod"), ftInteger, 0, QStringLiteral("Código"), false);
    kv::CampoCadastro(QueryLote, QStringLiteral("loteprocod"), ftInteger, 0, QStringLiteral("Produto"), true);
    // lotedes is 200 wide to hold the composed text with its labels, the 40-character batch number
    // and the 80-character laboratory.
    kv::CampoCadastro(QueryLote, QStringLiteral("lotedes"), ftString, 200, QStringLiteral("Lote"), true);
    kv::CampoCadastro(QueryLote, QStringLiteral("lotepartida"), ftString, 40, QStringLiteral("LOTE"), true);
    kv::CampoCadastro(QueryLote, QStringLiteral("lotedtfab"), ftDate, 0, QStringLiteral("Dt.Fabricação"), true);
    kv::CampoCadastro(QueryLote, QStringLiteral("lotedtvenc"), ftDate, 0, QStringLiteral("Dt.Vencimento"), false);
    kv::CampoCadastro(QueryLote, QStringLiteral("lotelab"), ftString, 80, QStringLiteral("Laboratório"), false);

    // Kept in a member so bbProClick can run the lookup and learn whether a product was chosen.
    m_lookupProduto = new TCriadorLookup(
        DBEditProCod, {EditProDes}, bbPro, TProvedorSQL([](QObject *, quint8 tipo, QString &sql) {
            // Kinds other than 1 and 2 leave sql unchanged. The search lists only products that
            // have a uve row of type 'P', showing that row's uvedes.
            if (tipo == 1)
                sql = QStringLiteral("select prodes from pro where procod =:0 ");
            else if (tipo == 2)
                sql = QStringLiteral("select procod,prodes as Descrição, uvedes as embalagem from pro join uve on "
                                     "uveprocod = procod and uvetipo = 'P' where cast(prodes as varchar(254)) like "
                                     ":0 order by prodes");
        }));
    // The button runs the lookup through bbProClick, so the description is recomposed after a
    // product is picked.
    bbPro->OnClick = [this](TObject *s) { bbProClick(s); };

    // Leaving the batch number, the laboratory or either date rebuilds the description.
    for (kv::EditBase *e : {static_cast<kv::EditBase *>(DBEditPartida), static_cast<kv::EditBase *>(DBEditLab)})
        e->OnExit = [this](TObject *) { ComporDescricaoLote(); };
    for (TDateTimePicker *d : {DTPDtFab, DTPDtVenc})
        d->OnExit = [this](TObject *) { ComporDescricaoLote(); };
    // A batch stored without expiry keeps none until the user picks one.
    connect(DTPDtVenc, &QDateTimeEdit::dateChanged, this, [this] {
        // mostraDatas raises m_mostrandoDatas around its SetDate calls, so only user changes reach
        // this assignment.
        if (!m_mostrandoDatas)
            m_semVencimento = false;
    });

    QueryLote.OnNewRecord = [this](TDataSet *d) { QueryLoteNewRecord(d); };
    QueryLote.BeforePost = [this](TDataSet *d) { QueryLoteBeforePost(d); };
    QueryLote.AfterScroll = [this](TDataSet *d) { QueryLoteAfterScroll(d); };
    DsLote.OnStateChange = [this](TDataSource *s) {
        DsCadastroStateChange(s);
        habilitaEdicao();
    };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    habilitaEdicao();
}

TFormLote::~TFormLote() = default;

void TFormLote::habilitaEdicao()
{
    // The pickers and product button are not bound to the dataset, so the insert/edit state is
    // applied to them by hand.
    const bool editando = DsLote.State() == dsInsert || DsLote.State() == dsEdit;
    DTPDtFab->SetEnabled(editando);
    DTPDtVenc->SetEnabled(editando);
    bbPro->SetEnabled(editando);
}

void TFormLote::mostraDatas(const QDate &fabricacao, const QDate &vencimento, bool semVencimento)
{
    // The flag guards the two SetDate calls, whose dateChanged would otherwise clear
    // m_semVencimento. The flag is assigned afterwards, so a load can set it to true.
    m_mostrandoDatas = true;
    DTPDtFab->SetDate(fabricacao);
    DTPDtVenc->SetDate(vencimento);
    m_mostrandoDatas = false;
    m_semVencimento = semVencimento;
}

void TFormLote::ComporDescricaoLote()
{
    // Outside insert or edit the row is not being changed, so nothing is written to lotedes.
    if (QueryLote.State() != dsInsert && QueryLote.State() != dsEdit)
        return;
    const QString partida = QueryLote.FieldByName(QStringLiteral("lotepartida"))->AsString().trimmed();
    const QString laboratorio = QueryLote.FieldByName(QStringLiteral("lotelab"))->AsString().trimmed();
    QString texto;
    // The emptiness tests use trimmed text, but the untrimmed value is appended. With no batch
    // number the text starts with " Dt. Fab.:"; with number A12, an expiry and no laboratory it
    // reads "LOTE: A12 Dt. Fab.: <fab> Dt. Vencto.: <venc>".
    if (!partida.isEmpty())
        texto = QStringLiteral("LOTE: ") + QueryLote.FieldByName(QStringLiteral("lotepartida"))->AsString();
    texto += QStringLiteral(" Dt. Fab.: ") + DTPDtFab->Date().toString(QStringLiteral("dd/MM/yyyy"));
    if (!m_semVencimento)
        texto += QStringLiteral(" Dt. Vencto.: ") + DTPDtVenc->Date().toString(QStringLiteral("dd/MM/yyyy"));
    if (!laboratorio.isEmpty())
        texto += QStringLiteral(" Laboratório: ") + QueryLote.FieldByName(QStringLiteral("lotelab"))->AsString();
    QueryLote.FieldByName(QStringLiteral("lotedes"))->SetAsString(texto);
}

void TFormLote::QueryLoteNewRecord(TDataSet *DataSet)
{
    // Clears the product code, while the batch code gets the placeholder 0 that the post replaces.
    LimpaCodigo(DataSet->FieldByName(QStringLiteral("loteprocod")));
    DataSet->FieldByName(QStringLiteral("lotecod"))->SetAsInteger(0);
    // Both pickers start on the server's date, not the local clock. A new batch counts as having
    // an expiry.
    const QDate hoje = DataHoraServidor().date();
    mostraDatas(hoje, hoje, false);
}

void TFormLote::QueryLoteBeforePost(TDataSet *DataSet)
{
    kv::ChaveDaSequencia(DataSet, QStringLiteral("lotecod"), QStringLiteral("select nextval('lote_lotecod_seq')"));
    // The manufacture date is always taken from its picker. The expiry is written only when set,
    // so a stored null stays null.
    DataSet->FieldByName(QStringLiteral("lotedtfab"))->SetValue(DTPDtFab->Date());
    if (!m_semVencimento)
        DataSet->FieldByName(QStringLiteral("lotedtvenc"))->SetValue(DTPDtVenc->Date());
    // The dates are written before validation so the checks see them in the fields.
    ValidaEGeraSQL(&DsLote, QStringLiteral("lote"), QStringLiteral("lotecod"));
    QueryCadastroBeforePost(DataSet);
}

void TFormLote::QueryLoteAfterScroll(TDataSet *DataSet)
{
    QueryCadastroAfterScroll(DataSet);
    const int codigo = DataSet->FieldByName(QStringLiteral("lotecod"))->AsInteger();
    // A code of 0 or below leaves the pickers as they are, such as those just set for a new
    // record.
    if (codigo > 0) {
        TField *vencimento = DataSet->FieldByName(QStringLiteral("lotedtvenc"));
        // Without an expiry the picker starts on the server date, as a new
        // batch's does; nothing is stored unless the user changes it.
        mostraDatas(DataSet->FieldByName(QStringLiteral("lotedtfab"))->AsDateTime().date(),
                    vencimento->IsNull() ? DataHoraServidor().date() : vencimento->AsDateTime().date(),
                    vencimento->IsNull());
    }
    // The product description is read through the stored lote row by lotecod, so it shows the
    // saved product rather than an unposted change.
    EditProDes->SetText(RetornaValor(QStringLiteral("Select  (select prodes from pro where loteprocod = procod ) "
                                                    "from lote where lotecod = :0 "),
                                     codigo)
                            .toString());
}

void TFormLote::tbExcluirClick(TObject *)
{
    // The check looks for any nfilote row with this lotecod, and limit 1 stops at the first one.
    // loteprocod's text and the phrase name the record in the messages.
    kv::ExcluiSeLivre(&DsLote, QStringLiteral("select nfilotelotecod from nfilote where nfilotelotecod = :0 limit 1"),
                      QueryLote.FieldByName(QStringLiteral("lotecod"))->Value(),
                      QStringLiteral("Exclusão Rejeitada. Lote está sendo utilizado em Notas Fiscais!"),
                      QueryLote.FieldByName(QStringLiteral("loteprocod"))->AsString(), QStringLiteral("o Lote"));
}

void TFormLote::tbBuscarClick(TObject *)
{
    // The search matches lotedes cast to 80 characters, narrower than its declared 200.
    Pesquisa(QStringLiteral("select lotecod, lotedes, lotedtfab ,lotedtvenc,lotelab  from lote where cast(lotedes as "
                            "varchar(80)) like :0 order by lotedes"),
             &DsLote, DBEditProCod, true);
}

void TFormLote::bbProClick(TObject *Sender)
{
    // The description is recomposed only when ExecutarLookup returns true.
    if (m_lookupProduto->ExecutarLookup(Sender))
        ComporDescricaoLote();
}
