/*
 * Holds the configuration of the current company and the lists edited with it. Each query is tied
 * by liga to vuzov, its update object and its data source, with cached updates; the constructor
 * sets the update SQL. The conf row leads: after a scroll or a cancel every list is reopened and
 * PreencheTela runs. After an edit the per-company lists enter edit or insert, and before the
 * row's post it is validated, its SQL is built and every list still editing is posted. The module
 * also supplies kv::DireitosRotinaAtual from QMenu.
 */
#include "shell/TDMConf.h"

#include "core/CamposCodigo.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasGravacao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/ValidarCampo.h"

#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"

// Set at the end of the constructor, once every event is wired. The destructor clears it only
// while it still points here.
TDMConf *DMConf = nullptr;

namespace dmconf {

// The per-company lists that follow the conf row into edit.
void editaOuInsere(TDataSet &ds)
{
    // An empty list gets a new row, which fires its OnNewRecord and so fills the company code.
    // Otherwise only the current row enters edit.
    if (ds.IsEmpty())
        ds.Insert();
    else
        ds.Edit();
}

void postaSeEditando(TDataSource &fonte)
{
    const TDataSetState estado = fonte.State();
    // Lists in browse are left alone; only a pending edit or insert is posted.
    if (estado == dsEdit || estado == dsInsert)
        fonte.DataSet()->Post();
}

void reabre(TQuery &q)
{
    // Closing and opening runs the query again with its current parameters.
    q.Close();
    q.Open();
}

void reabreNaEmpresa(TQuery &q)
{
    q.Close();
    // The company code is read at each reopen, so a change of CodigoEmpresa takes effect at the
    // next scroll or cancel of conf. The query's first parameter must be the company.
    q.Params[0].SetAsInteger(CodigoEmpresa);
    q.Open();
}

// Labels and required flags live on the fields the first opening creates;
// later openings reuse those fields by name.
void ajustaCampo(TDataSet &ds, const char *nome, const QString &rotulo, bool obrigatorio)
{
    if (TField *f = ds.FindField(QString::fromLatin1(nome))) {
        // An empty label keeps the field's own label, and a field missing from the result is
        // skipped.
        if (!rotulo.isEmpty())
            f->SetDisplayLabel(rotulo);
        f->SetRequired(obrigatorio);
    }
}

void liga(TQuery &q, TUpdateSQL &us, TDataSource &ds, const QString &sql)
{
    // The database pointer is read here, at construction, not at each open.
    q.SetDatabase(vuzov);
    q.SQL.SetText(sql);
    // With cached updates the edits stay in the query until they are applied, and the update
    // object supplies the SQL that writes them.
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&us);
    ds.SetDataSet(&q);
}

// Deleting a printer, or its automatic printing, asks first; anything but
// Yes stops the delete without a message.
void confirmaExclusao(const QString &impressora)
{
    // The printer's name is joined into the question, for example "Deseja realmente excluir esta
    // impressora LASER1 ?".
    if (Mensagem(QStringLiteral("Deseja realmente excluir esta impressora ") + impressora + QStringLiteral(" ?"), 16)
        != 6)
        Abort();
}

} // namespace dmconf

TDMConf::TDMConf(QObject *parent) : QObject(parent)
{
    using namespace dmconf;
    setObjectName(QStringLiteral("DMConf"));

    QueryConf.SetName(QStringLiteral("QueryConf"));
    liga(QueryConf, UsConf, DsConf, QStringLiteral("select * from conf where confempparcod = :0"));
    // Insert and modify are rebuilt before each post from the fields that
    // changed.
    UsConf.DeleteSQL.SetText(QStringLiteral("delete from conf where confempparcod = :OLD_confempparcod"));
    // The row is edited only from the screen's "Alterar"; the lists follow
    // it into edit, and the printer lists start editing when typed in.
    DsConf.AutoEdit = false;

    QImpressora.SetName(QStringLiteral("QImpressora"));
    // Printers are shared by all companies: the query has no filter.
    liga(QImpressora, UsImpressora, DSImpressora, QStringLiteral("select * from impressora order by impr_nome"));
    // impr_id, like the keys of confreguacob, pdv.conf and pdv.pdv, is drawn
    // by the database.
    UsImpressora.ModifySQL.SetText(QStringLiteral(
        "update impressora set impr_nome = :impr_nome, impr_porta = :impr_porta where impr_id = :OLD_impr_id"));
    UsImpressora.InsertSQL.SetText(
        QStringLiteral("insert into impressora (impr_nome, impr_porta) values (:impr_nome, :impr_porta)"));
    UsImpressora.DeleteSQL.SetText(QStringLiteral("delete from impressora where impr_id = :OLD_impr_id"));

    QEsi.SetName(QStringLiteral("QEsi"));
    // esiimp is the only column outside the key. An update's where uses the old key values, so
    // changing a key column moves the row instead of adding one.
    liga(QEsi, UsEsi, DSEsi, QStringLiteral("select * from esi order by esiempparcod,esiserv,esilay,esiimp"));
    UsEsi.ModifySQL.SetText(QStringLiteral(
        "update esi set esiempparcod = :esiempparcod, esiserv = :esiserv, esilay = :esilay, esiimp = :esiimp"
        " where esiempparcod = :OLD_esiempparcod and esiserv = :OLD_esiserv and esilay = :OLD_esilay"));
    UsEsi.InsertSQL.SetText(QStringLiteral("insert into esi (esiempparcod, esiserv, esilay, esiimp)"
                                           " values (:esiempparcod, :esiserv, :esilay, :esiimp)"));
    UsEsi.DeleteSQL.SetText(QStringLiteral("delete from esi where esiempparcod = :OLD_esiempparcod"
                                           " and esiserv = :OLD_esiserv and esilay = :OLD_esilay"));

    QConfCliPadrao.SetName(QStringLiteral("QConfCliPadrao"));
    // The default-customer list is not filtered by company; ccpcod comes from a sequence in
    // QConfCliPadraoBeforePost.
    liga(QConfCliPadrao, UsConfCliPadrao, DsConfCliPadrao, QStringLiteral("select * from confclipadrao"));
    // The blocking note is a memo the screen saves with its own update.
    UsConfCliPadrao.ModifySQL.SetText(QStringLiteral(
        "update confclipadrao set ccpcod = :ccpcod, ccpvllim = :ccpvllim, ccpdiasvenclim = :ccpdiasvenclim,"
        " ccpplpgcod = :ccpplpgcod, ccppzmax = :ccppzmax, ccpbloq = :ccpbloq, ccpnegociacao = :ccpnegociacao,"
        " ccpvlminped = :ccpvlminped, ccpvlminbol = :ccpvlminbol, ccpdespbol = :ccpdespbol"
        " where ccpcod = :OLD_ccpcod"));
    UsConfCliPadrao.InsertSQL.SetText(QStringLiteral(
        "insert into confclipadrao (ccpcod, ccpvllim, ccpdiasvenclim, ccpplpgcod, ccppzmax, ccpbloq, ccpnegociacao,"
        " ccpvlminped, ccpvlminbol, ccpdespbol) values (:ccpcod, :ccpvllim, :ccpdiasvenclim, :ccpplpgcod, :ccppzmax,"
        " :ccpbloq, :ccpnegociacao, :ccpvlminped, :ccpvlminbol, :ccpdespbol)"));
    UsConfCliPadrao.DeleteSQL.SetText(QStringLiteral("delete from confclipadrao where ccpcod = :OLD_ccpcod"));

    QConfCliPadraoLP.SetName(QStringLiteral("QConfCliPadraoLP"));
    // The row's key is company, price book and state; the state is copied from lp in
    // QConfCliPadraoLPBeforePost.
    liga(QConfCliPadraoLP, UsConfCliPadraoLP, DsConfCliPadraoLP,
         QStringLiteral("select * from confclipadraolp where ccplpempparcod = :0"));
    UsConfCliPadraoLP.ModifySQL.SetText(QStringLiteral(
        "update confclipadraolp set ccplpempparcod = :ccplpempparcod, ccplplpcod = :ccplplpcod, ccplpuf = :ccplpuf"
        " where ccplpempparcod = :OLD_ccplpempparcod and ccplplpcod = :OLD_ccplplpcod and ccplpuf = :OLD_ccplpuf"));
    UsConfCliPadraoLP.InsertSQL.SetText(QStringLiteral("insert into confclipadraolp (ccplpempparcod, ccplplpcod, ccplpuf)"
                                                       " values (:ccplpempparcod, :ccplplpcod, :ccplpuf)"));
    UsConfCliPadraoLP.DeleteSQL.SetText(
        QStringLiteral("delete from confclipadraolp where ccplpempparcod = :OLD_ccplpempparcod"
                       " and ccplplpcod = :OLD_ccplplpcod and ccplpuf = :OLD_ccplpuf"));

    QConfCliPadraoTC.SetName(QStringLiteral("QConfCliPadraoTC"));
    // tcdes comes from the join only for display; no update statement writes it, and rows are
    // identified by ccptctccod alone.
    liga(QConfCliPadraoTC, UsConfCliPadraoTC, DsConfCliPadraoTC,
         QStringLiteral("select confclipadraotc.*,tcdes from confclipadraotc join tc on tccod = ccptctccod"
                        " order by ccptcseq"));
    UsConfCliPadraoTC.ModifySQL.SetText(QStringLiteral(
        "update confclipadraotc set ccptctccod = :ccptctccod, ccptcseq = :ccptcseq where ccptctccod = :OLD_ccptctccod"));
    UsConfCliPadraoTC.InsertSQL.SetText(
        QStringLiteral("insert into confclipadraotc (ccptctccod, ccptcseq) values (:ccptctccod, :ccptcseq)"));
    UsConfCliPadraoTC.DeleteSQL.SetText(
        QStringLiteral("delete from confclipadraotc where ccptctccod = :OLD_ccptctccod"));

    QueryConfReguaCob.SetName(QStringLiteral("QueryConfReguaCob"));
    liga(QueryConfReguaCob, UsConfReguaCob, DsConfReguaCob,
         QStringLiteral("select * from confreguacob where confreguacob_empparcod=:0"));
    UsConfReguaCob.ModifySQL.SetText(QStringLiteral(
        "update confreguacob set confreguacob_empparcod = :confreguacob_empparcod,"
        " confreguacob_dias = :confreguacob_dias, confreguacob_mensagem = :confreguacob_mensagem,"
        " confreguacob_sms = :confreguacob_sms where confreguacob_cod = :OLD_confreguacob_cod"));
    UsConfReguaCob.InsertSQL.SetText(QStringLiteral(
        "insert into confreguacob (confreguacob_empparcod, confreguacob_dias, confreguacob_mensagem, confreguacob_sms)"
        " values (:confreguacob_empparcod, :confreguacob_dias, :confreguacob_mensagem, :confreguacob_sms)"));
    UsConfReguaCob.DeleteSQL.SetText(
        QStringLiteral("delete from confreguacob where confreguacob_cod = :OLD_confreguacob_cod"));

    QueryPDV.SetName(QStringLiteral("QueryPDV"));
    liga(QueryPDV, UsPDV, DsPDV, QStringLiteral("select * from pdv.conf where conf_pdvempparcod = :0"));
    {
        // One list drives both statements, so the update and the insert always name the same
        // columns; conf_id stays out because the database draws it. Example: the second entry
        // yields conf_pdvusagaveta = :conf_pdvusagaveta and :conf_pdvusagaveta.
        const QStringList colunas = {
            QStringLiteral("conf_pdvempparcod"),      QStringLiteral("conf_pdvusagaveta"),
            QStringLiteral("conf_pdvusabalanca"),     QStringLiteral("conf_pdvusaconcentrador"),
            QStringLiteral("conf_pdvusatef"),         QStringLiteral("conf_pdvpreviewdanfe"),
            QStringLiteral("conf_pdvusarca"),         QStringLiteral("conf_pdvusaclientecart"),
            QStringLiteral("conf_pdvimprimeped"),     QStringLiteral("conf_pdvpermitefecharcaixa"),
            QStringLiteral("conf_pdvusabuscaproduto"), QStringLiteral("conf_pdvusasincronismo"),
            QStringLiteral("conf_pdvenvcont"),        QStringLiteral("conf_pdvambientedesc"),
            QStringLiteral("conf_pdvopnfnf"),         QStringLiteral("conf_pdvopnfdoc"),
            QStringLiteral("conf_pdvnfessltype"),     QStringLiteral("conf_pdvnfesslcryptlib"),
            QStringLiteral("conf_pdvnfesslhttplib"),  QStringLiteral("conf_pdvnfessllib"),
            QStringLiteral("conf_pdvnfesslxmlsignlib"),
        };
        QStringList atribuicoes, parametros;
        for (const QString &c : colunas) {
            atribuicoes << c + QStringLiteral(" = :") + c;
            parametros << QStringLiteral(":") + c;
        }
        UsPDV.ModifySQL.SetText(QStringLiteral("update pdv.conf set ") + atribuicoes.join(QStringLiteral(", "))
                                + QStringLiteral(" where conf_id = :OLD_conf_id"));
        UsPDV.InsertSQL.SetText(QStringLiteral("insert into pdv.conf (") + colunas.join(QStringLiteral(", "))
                                + QStringLiteral(") values (") + parametros.join(QStringLiteral(", "))
                                + QStringLiteral(")"));
        UsPDV.DeleteSQL.SetText(QStringLiteral("delete from pdv.conf where conf_id = :OLD_conf_id"));
    }

    QueryPDVi.SetName(QStringLiteral("QueryPDVi"));
    // A unit is identified by pdvcod together with pdvlojacod; pdvlojacod is forced to the current
    // company before each post.
    liga(QueryPDVi, UsPDVi, DsPDVi, QStringLiteral("select * from pdv.pdv where pdvlojacod = :0"));
    UsPDVi.ModifySQL.SetText(QStringLiteral(
        "update pdv.pdv set pdvlojacod = :pdvlojacod, pdvdes = :pdvdes, pdvnum = :pdvnum, pdvcxcod = :pdvcxcod,"
        " pdvclipadrao = :pdvclipadrao, pdvip = :pdvip, pdvdb = :pdvdb, pdvporta = :pdvporta, pdvusu = :pdvusu,"
        " pdvpass = :pdvpass where pdvcod = :OLD_pdvcod and pdvlojacod = :OLD_pdvlojacod"));
    UsPDVi.InsertSQL.SetText(QStringLiteral(
        "insert into pdv.pdv (pdvlojacod, pdvdes, pdvnum, pdvcxcod, pdvclipadrao, pdvip, pdvdb, pdvporta, pdvusu,"
        " pdvpass) values (:pdvlojacod, :pdvdes, :pdvnum, :pdvcxcod, :pdvclipadrao, :pdvip, :pdvdb, :pdvporta,"
        " :pdvusu, :pdvpass)"));
    UsPDVi.DeleteSQL.SetText(
        QStringLiteral("delete from pdv.pdv where pdvcod = :OLD_pdvcod and pdvlojacod = :OLD_pdvlojacod"));

    QMenu.SetName(QStringLiteral("QMenu"));
    // QMenu has no update object and is never saved, and limit 1 keeps it to a single row.
    QMenu.SetDatabase(vuzov);
    QMenu.SQL.SetText(QStringLiteral("select menucod, menudes, menugrupo,cast(cast(menuatalho as integer) as text)"
                                     " as menuatalho, menuform, menuativo from menu limit 1"));

    QueryConf.OnNewRecord = [this](TDataSet *ds) { QueryConfNewRecord(ds); };
    QueryConf.AfterScroll = [this](TDataSet *ds) { QueryConfAfterScroll(ds); };
    // A cancel returns to the stored row: everything is loaded again, which
    // discards what the lists had cached.
    QueryConf.AfterCancel = [this](TDataSet *ds) { QueryConfAfterScroll(ds); };
    // The CPF billing percentage gets its label and is made optional each time conf opens.
    QueryConf.AfterOpen = [](TDataSet *ds) {
        ajustaCampo(*ds, "conf_perc_fat_cpf", QStringLiteral("percentual de limite de faturamento para CPF"), false);
    };
    QueryConf.AfterEdit = [this](TDataSet *ds) { QueryConfAfterEdit(ds); };
    QueryConf.BeforePost = [this](TDataSet *ds) { QueryConfBeforePost(ds); };
    QImpressora.BeforeDelete = [this](TDataSet *ds) { QImpressoraBeforeDelete(ds); };
    QEsi.BeforeDelete = [this](TDataSet *ds) { QEsiBeforeDelete(ds); };
    // All four esi columns, the key and the printer, are required; their labels are left as they
    // are.
    QEsi.AfterOpen = [](TDataSet *ds) {
        for (const char *c : {"esiempparcod", "esiserv", "esilay", "esiimp"})
            ajustaCampo(*ds, c, {}, true);
    };
    QConfCliPadrao.OnNewRecord = [this](TDataSet *ds) { QConfCliPadraoNewRecord(ds); };
    QConfCliPadrao.BeforePost = [this](TDataSet *ds) { QConfCliPadraoBeforePost(ds); };
    QConfCliPadraoLP.OnNewRecord = [this](TDataSet *ds) { QConfCliPadraoLPNewRecord(ds); };
    QConfCliPadraoLP.BeforePost = [this](TDataSet *ds) { QConfCliPadraoLPBeforePost(ds); };
    // The price book is required and gets a readable label.
    QConfCliPadraoLP.AfterOpen = [](TDataSet *ds) {
        ajustaCampo(*ds, "ccplplpcod", QStringLiteral("Livro de Preço do Cliente Padrão"), true);
    };
    QueryConfReguaCob.OnNewRecord = [this](TDataSet *ds) { QueryConfReguaCobNewRecord(ds); };
    QueryConfReguaCob.AfterOpen = [](TDataSet *ds) {
        if (TField *f = ds->FindField(QStringLiteral("confreguacob_mensagem")))
            f->OnGetText = [](TField *campo, QString &texto, bool exibicao) {
                // Lists show the start of the message; editing shows it whole.
                texto = exibicao ? campo->AsString().left(50) : campo->AsString();
            };
    };
    QueryPDV.OnNewRecord = [this](TDataSet *ds) { QueryPDVNewRecord(ds); };
    QueryPDV.BeforePost = [this](TDataSet *ds) { QueryPDVBeforePost(ds); };
    QueryPDVi.BeforePost = [this](TDataSet *ds) { QueryPDViBeforePost(ds); };

    DMConf = this;
    // Screens read the rights of the routine being opened from the menu
    // query's current row.
    kv::DireitosRotinaAtual = [this] {
        kv::DireitosRotina direitos;
        // Rights are empty while QMenu is closed or has no row, and a column missing from its
        // result reads as empty text.
        if (!QMenu.Active() || QMenu.IsEmpty())
            return direitos;
        auto texto = [this](const char *coluna) {
            const TField *f = QMenu.FindField(QString::fromLatin1(coluna));
            return f ? f->AsString() : QString();
        };
        direitos.priva = texto("priva");
        direitos.privi = texto("privi");
        direitos.prive = texto("prive");
        return direitos;
    };
}

TDMConf::~TDMConf()
{
    // Reset first because the function captures this and must not be called after the module is
    // gone.
    kv::DireitosRotinaAtual = {};
    // Cleared only while it still points here, so a newer module's pointer is not lost.
    if (DMConf == this)
        DMConf = nullptr;
}

void TDMConf::QueryConfNewRecord(TDataSet *DataSet)
{
    // A new conf row belongs to the current company.
    DataSet->FieldByName(QStringLiteral("confempparcod"))->SetAsInteger(CodigoEmpresa);
    LimpaCodigo(DataSet->FieldByName(QStringLiteral("confdirinst")));
}

void TDMConf::QueryConfAfterScroll(TDataSet *)
{
    using namespace dmconf;
    // The lists are reopened before PreencheTela runs, so the screen fills from fresh data;
    // PreencheTela is optional.
    reabre(QImpressora);
    reabre(QEsi);
    reabre(QConfCliPadrao);
    reabreNaEmpresa(QConfCliPadraoLP);
    reabre(QConfCliPadraoTC);
    reabreNaEmpresa(QueryConfReguaCob);
    reabreNaEmpresa(QueryPDV);
    reabreNaEmpresa(QueryPDVi);
    if (PreencheTela)
        PreencheTela();
}

void TDMConf::QueryConfAfterEdit(TDataSet *)
{
    using namespace dmconf;
    // Printers, esi and the customer-type list do not follow the row into edit.
    editaOuInsere(QConfCliPadrao);
    editaOuInsere(QConfCliPadraoLP);
    editaOuInsere(QueryConfReguaCob);
    editaOuInsere(QueryPDV);
    editaOuInsere(QueryPDVi);
}

void TDMConf::QueryConfBeforePost(TDataSet *DataSet)
{
    using namespace dmconf;
    // The CPF billing percentage must lie between 0 and 100; this check comes before the SQL is
    // built and before any list is posted.
    ValidarCampo::Intervalo(DataSet->FieldByName(QStringLiteral("conf_perc_fat_cpf")), QString(), 0, 100);
    ValidaEGeraSQL(&DsConf, QStringLiteral("conf"), QStringLiteral("confempparcod"));
    // The lists are posted only after the conf row's SQL is built; postaSeEditando skips each list
    // still in browse.
    for (TDataSource *fonte : {&DSEsi, &DSImpressora, &DsConfCliPadrao, &DsConfCliPadraoLP, &DsConfCliPadraoTC,
                               &DsConfReguaCob, &DsPDV, &DsPDVi})
        postaSeEditando(*fonte);
}

void TDMConf::QImpressoraBeforeDelete(TDataSet *DataSet)
{
    dmconf::confirmaExclusao(DataSet->FieldByName(QStringLiteral("impr_nome"))->AsString());
}

void TDMConf::QEsiBeforeDelete(TDataSet *DataSet)
{
    // For esi the question names the printer held in esiimp.
    dmconf::confirmaExclusao(DataSet->FieldByName(QStringLiteral("esiimp"))->AsString());
}

void TDMConf::QConfCliPadraoNewRecord(TDataSet *DataSet)
{
    // The new row starts with no code; one is drawn at its first post.
    DataSet->FieldByName(QStringLiteral("ccpcod"))->Clear();
}

void TDMConf::QConfCliPadraoBeforePost(TDataSet *DataSet)
{
    VerificarCamposObrigatorios(&DsConfCliPadrao);
    // Only an inserted row draws a number, so an edited row keeps its code. Each inserting post
    // takes the next sequence value.
    if (DataSet->State() == dsInsert)
        DataSet->FieldByName(QStringLiteral("ccpcod"))
            ->SetValue(RetornaValor(QStringLiteral("select nextval ('confclipadrao_ccpcod_seq')")));
}

void TDMConf::QConfCliPadraoLPNewRecord(TDataSet *DataSet)
{
    DataSet->FieldByName(QStringLiteral("ccplpempparcod"))->SetAsInteger(CodigoEmpresa);
    // The default price book is the one with the lowest code.
    DataSet->FieldByName(QStringLiteral("ccplplpcod"))
        ->SetValue(RetornaValor(QStringLiteral("select lpcod from lp order by lpcod limit 1")));
}

void TDMConf::QConfCliPadraoLPBeforePost(TDataSet *DataSet)
{
    VerificarCamposObrigatorios(&DsConfCliPadraoLP);
    // The state is copied from the chosen book at every post, so it follows a changed book and is
    // never typed.
    DataSet->FieldByName(QStringLiteral("ccplpuf"))
        ->SetAsString(RetornaValor(QStringLiteral("select lpuf from lp where lpcod =:0 "),
                                   DataSet->FieldByName(QStringLiteral("ccplplpcod"))->Value())
                          .toString());
}

void TDMConf::QueryConfReguaCobNewRecord(TDataSet *DataSet)
{
    // A new confreguacob row belongs to the current company.
    DataSet->FieldByName(QStringLiteral("confreguacob_empparcod"))->SetAsInteger(CodigoEmpresa);
}

void TDMConf::QueryPDVNewRecord(TDataSet *DataSet)
{
    DataSet->FieldByName(QStringLiteral("conf_pdvempparcod"))->SetAsInteger(CodigoEmpresa);
}

void TDMConf::QueryPDVBeforePost(TDataSet *DataSet)
{
    // The company is set again at post, not only on a new row, so an edited row is saved under the
    // company in use.
    DataSet->FieldByName(QStringLiteral("conf_pdvempparcod"))->SetAsInteger(CodigoEmpresa);
}

void TDMConf::QueryPDViBeforePost(TDataSet *DataSet)
{
    // The unit is always saved under the current company, whatever the row held.
    DataSet->FieldByName(QStringLiteral("pdvlojacod"))->SetAsInteger(CodigoEmpresa);
}
