#include "registers/TDMVen.h"

#include "core/CamposCodigo.h"
#include "core/EstadoBotoes.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasGravacao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/Forms.h"
#include "registers/RotinasCadastros.h"

#include <stdexcept>

TDMVen *DMVen = nullptr;

TDMVen &ModuloVendas()
{
    if (!DMVen)
        throw Exception(kv::RotinaIndisponivel(QStringLiteral("TDMVen")));
    return *DMVen;
}

// How one register dataset departs from the others.
struct TDMVen::Cadastro {
    struct Coluna {
        const char *nome;
        TFieldType tipo;
        int tamanho;
        const char *rotulo;
        bool obrigatorio;
    };
    TQuery *query;
    TUpdateSQL *atualizacao;
    TDataSource *fonte;
    const char *nome;
    const char *tabela;
    const char *chave;
    const char *formatoChave;
    const char *sequencia;
    // The field that takes the focus on a new row.
    const char *foco;
    std::vector<Coluna> colunas;
    // After a delete, and after a cancel, the toolbar follows the routine's
    // own rights (which also set the listing button).
    bool direitosAposExcluir;
    bool direitosAposCancelar;
    // What a new row gets before its insert statement is built.
    void (TDMVen::*antesDeInserir)(TDataSet *) = nullptr;
};

TDMVen::TDMVen(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DMVen"));
    const std::vector<Cadastro> cadastros = {
        {&QueryRota, &UsRota, &DsRota, "QueryRota", "rota", "rotacod", "000000", "seq_rota", "rotades",
         {{"rotacod", ftInteger, 0, "Código", false}, {"rotades", ftString, 40, "Descrição", true}}, true, true},
        // No sequence: the key is typed.
        {&QueryBan, &UsBan, &DsBan, "QueryBan", "ban", "bancod", "000", nullptr, "bancod",
         {{"bancod", ftInteger, 0, "Código", true}, {"bandes", ftString, 40, "Descrição", true}}, true, false},
        {&QueryPrac, &UsPrac, &dsPrac, "QueryPrac", "prac", "praccod", "000000", "seq_prac", "pracdes",
         {{"praccod", ftInteger, 0, "Código", false}, {"pracdes", ftString, 40, "Descrição", true}}, false, false},
        {&QueryRA, &UsRA, &DsRA, "QueryRA", "ra", "racod", "00000", "seq_ra", "racod",
         {{"racod", ftInteger, 0, "Código", false}, {"rades", ftString, 54, "Descrição", true}}, false, false},
        {&QueryPCred, &UsPCred, &DsPCred, "QueryPCred", "pcred", "pcredcod", nullptr, "seq_pcred", "pcreddes",
         {{"pcredcod", ftInteger, 0, "Código", false},
          {"pcreddes", ftString, 40, "Descrição", true},
          {"pcredorg", ftString, 2, "Órgão", false}},
         false, false},
        {&QueryCamp, &USCamp, &DsCamp, "QueryCamp", "camp", "campcod", "0000", "seq_camp", "campdes",
         {{"campcod", ftInteger, 0, "Código", false},
          {"campdes", ftString, 40, "Descrição", true},
          {"campsigla", ftString, 1, "Sigla", true},
          {"campdlanc", ftDateTime, 0, "DLanc", false},
          {"campfunparcod", ftInteger, 0, "Funcionário", false},
          {"campdini", ftDate, 0, "Data Início", false},
          {"campdfim", ftDate, 0, "Data Fim", false}},
         false, false, &TDMVen::carimbaCampanha},
        {&QueryArea_Venda, &UsArea_Venda, &DsArea_Venda, "QueryArea_Venda", "area_venda", "av_codigo", "0000",
         "seq_area_venda", "av_descricao",
         {{"av_codigo", ftInteger, 0, "Código", false}, {"av_descricao", ftString, 80, "Descrição", false}},
         false, false},
    };
    cadastros_ = cadastros;
    for (const Cadastro &c : cadastros_)
        defineCadastro(c);
    DMVen = this;
}

TDMVen::~TDMVen()
{
    if (DMVen == this)
        DMVen = nullptr;
}

void TDMVen::defineCadastro(const Cadastro &c)
{
    TQuery &q = *c.query;
    q.SetName(QString::fromLatin1(c.nome));
    q.SetDatabase(vuzov);
    q.SQL.SetText(QStringLiteral("select * from %1 where %2 = :0")
                      .arg(QLatin1String(c.tabela), QLatin1String(c.chave)));
    q.Params[0].SetAsInteger(0);
    q.SetCachedUpdates(true);
    q.SetUpdateObject(c.atualizacao);
    QStringList colunas;
    for (const Cadastro::Coluna &col : c.colunas) {
        TField *f = kv::CampoCadastro(q, QString::fromLatin1(col.nome), col.tipo, col.tamanho,
                                      QString::fromUtf8(col.rotulo), col.obrigatorio);
        if (c.formatoChave && qstrcmp(col.nome, c.chave) == 0) {
            f->SetDisplayFormat(QString::fromLatin1(c.formatoChave));
            f->SetEditFormat(QString::fromLatin1(c.formatoChave));
        }
        colunas << QString::fromLatin1(col.nome);
    }
    kv::DefineAtualizacao(*c.atualizacao, QString::fromLatin1(c.tabela), colunas, {QString::fromLatin1(c.chave)});
    c.fonte->SetDataSet(&q);
    c.fonte->AutoEdit = false;

    TDataSource *fonte = c.fonte;
    fonte->OnStateChange = [this](TDataSource *s) { atualizaBotoes(s); };
    q.OnNewRecord = [this](TDataSet *ds) { novoRegistro(ds); };
    q.BeforePost = [this](TDataSet *ds) { antesDeGravar(ds); };
    q.AfterPost = [fonte](TDataSet *) { GravaPendentes(fonte, true); };
    auto refaz = [this, fonte](bool direitos) {
        if (!direitos) {
            atualizaBotoes(fonte);
        } else if (TForm *form = Servido(fonte).form) {
            HabilitaBotoesDireitos(fonte, form);
        }
    };
    q.AfterDelete = [fonte, refaz, direitos = c.direitosAposExcluir](TDataSet *) {
        GravaDados(fonte);
        refaz(direitos);
    };
    q.AfterCancel = [refaz, direitos = c.direitosAposCancelar](TDataSet *) { refaz(direitos); };
    q.AfterScroll = [this, fonte](TDataSet *ds) { MostraCodigo(Servido(fonte).form, ds); };
    if (!c.sequencia) {
        q.AfterEdit = [this](TDataSet *ds) {
            CodigoAntesDeEditar = ds->FieldByName(QStringLiteral("bancod"))->AsInteger();
        };
        q.BeforePost = [this](TDataSet *ds) { QueryBanBeforePost(ds); };
    }
}

void TDMVen::Serve(TDataSource *fonte, const kv::FormServido &form)
{
    servidos_[fonte] = form;
}

const kv::FormServido &TDMVen::Servido(const TDataSource *fonte) const
{
    static const kv::FormServido nenhum;
    const auto it = servidos_.find(fonte);
    return it == servidos_.end() ? nenhum : it->second;
}

const TDMVen::Cadastro &TDMVen::cadastroDe(const TDataSet *dataSet) const
{
    for (const Cadastro &c : cadastros_)
        if (c.query == dataSet)
            return c;
    throw std::logic_error("dataset outside the sales data module");
}

void TDMVen::atualizaBotoes(TDataSource *fonte)
{
    const kv::FormServido &s = Servido(fonte);
    HabilitaBotoes(fonte, s.form, s.incluir, s.excluir, s.alterar);
}

void TDMVen::novoRegistro(TDataSet *dataSet)
{
    const Cadastro &c = cadastroDe(dataSet);
    LimpaCodigo(dataSet->FieldByName(QString::fromLatin1(c.foco)));
    if (!c.sequencia)
        return;
    // Zero until the post draws the real key, so that the insert lists it.
    dataSet->FieldByName(QString::fromLatin1(c.chave))->SetAsInteger(0);
}

void TDMVen::antesDeGravar(TDataSet *dataSet)
{
    const Cadastro &c = cadastroDe(dataSet);
    if (c.antesDeInserir && dataSet->State() == dsInsert)
        (this->*c.antesDeInserir)(dataSet);
    // The checks come first, so that a refused post consumes no number.
    ValidaEGeraSQL(c.fonte, QString::fromLatin1(c.tabela), QString::fromLatin1(c.chave));
    if (dataSet->State() == dsInsert)
        dataSet->FieldByName(QString::fromLatin1(c.chave))
            ->SetValue(RetornaValor(QStringLiteral("select nextval ('%1')").arg(QLatin1String(c.sequencia))));
}

void TDMVen::QueryBanBeforePost(TDataSet *dataSet)
{
    TField *codigo = dataSet->FieldByName(QStringLiteral("bancod"));
    const bool mesmoCodigo = dataSet->State() == dsEdit && codigo->AsInteger() == CodigoAntesDeEditar;
    // Read without a lock: a code another workstation takes meanwhile fails
    // on the table's key at the apply, which keeps the row pending.
    if (!mesmoCodigo && ExisteRegistro(QStringLiteral("select bancod from ban where bancod=:0"), codigo->Value())) {
        Mensagem(QStringLiteral("Código do Banco já cadastrado."), 4);
        Abort();
    }
    ValidaEGeraSQL(&DsBan, QStringLiteral("ban"), QStringLiteral("bancod"));
}

void TDMVen::carimbaCampanha(TDataSet *dataSet)
{
    // The server's clock, not the workstation's: every workstation stamps
    // alike.
    dataSet->FieldByName(QStringLiteral("campdlanc"))->SetValue(RetornaValor(QStringLiteral("select now()")));
    dataSet->FieldByName(QStringLiteral("campfunparcod"))->SetAsInteger(CodigoUsuario);
}
