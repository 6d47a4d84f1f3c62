/*
 * Writes and reads the internal messages of the logged-in user, always taken from the global
 * CodigoUsuario. There are two save paths. TMensagem::Gravar goes through TControleTransacao with
 * itself as owner. EnviaMensagem, MarcaMensagemLida and ExcluiMensagemRecebida use emTransacao
 * directly on vuzov. Both paths draw the message code, insert the message row, then add one
 * mens_para row per distinct recipient. Reading and removal only stamp the dates in mens_para. The
 * inbox and sent-list statements are built as text with the user code written in.
 */
#include "shell/MensagensInternas.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QVariantList>

namespace {

namespace mensagensinternas {

// This is a check-then-insert, so a recipient listed twice gets only one row.
void insereDestinatario(int mensagem, int destinatario)
{
    if (ExisteRegistro(QStringLiteral("select menspara_mens_cod from mens_para where menspara_mens_cod=:0 and "
                                      "menspara_para=:1"),
                       QVariantList{mensagem, destinatario}))
        return;
    ExecutaSQL(QStringLiteral("insert into mens_para (menspara_mens_cod,menspara_para,menspara_dtreceb,menspara_dtexc) "
                              "values (:0,:1,null,null)"),
               QVariantList{mensagem, destinatario});
}

// The code is drawn from the sequence before the insert so the recipient rows can reference it. A
// PostgreSQL sequence value is not returned on rollback, so a failed save leaves a gap. mens_de is
// the current CodigoUsuario.
int insereMensagem(const QString &assunto, const std::array<QString, 5> &texto)
{
    const int codigo = RetornaValor(QStringLiteral("select nextval('mensagem_mens_cod_seq') as mens_cod")).toInt();
    ExecutaSQL(QStringLiteral("insert into mensagem (mens_cod,mens_dtlan,mens_de,mens_assunto,mens_texto1,mens_texto2,"
                              "mens_texto3,mens_texto4,mens_texto5) values (:0,now(),:1,:2,:3,:4,:5,:6,:7)"),
               QVariantList{codigo, CodigoUsuario, assunto, texto[0], texto[1], texto[2], texto[3], texto[4]});
    return codigo;
}

// One transaction of the connection itself, rolled back and raised again on
// any error.
template <class F>
void emTransacao(F &&passos)
{
    vuzov->StartTransaction();
    try {
        passos();
        vuzov->Commit();
    } catch (...) {
        // Rollback happens before the rethrow, so callers see the original exception with nothing
        // committed.
        vuzov->Rollback();
        throw;
    }
}

} // namespace mensagensinternas

} // namespace

void TMensagem::AdicionaDestinatario(int codigo)
{
    Destinatarios.append(TDestinatario{codigo});
}

void TMensagem::Gravar()
{
    TControleTransacao::IniciarTransacao(this);
    try {
        Codigo = mensagensinternas::insereMensagem(Assunto, Texto);
        for (const TDestinatario &d : Destinatarios)
            mensagensinternas::insereDestinatario(Codigo, d.codigo);
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        // On any error the controller undoes the transaction, and the exception is then raised
        // again to the caller.
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
}

namespace kv {

// The checks run in order: recipients, then subject, then text, and the first failure is returned.
// A subject of blanks fails. The text passes as soon as any one of its five lines has a non-blank
// character; for example, only Texto[3] = "ok" passes.
QString ValidaNovaMensagem(const NovaMensagem &nova)
{
    if (nova.codigos.isEmpty())
        return QStringLiteral("Informe o destinário!");
    if (nova.assunto.trimmed().isEmpty())
        return QStringLiteral("Informe o assunto!");
    for (const QString &linha : nova.texto)
        if (!linha.trimmed().isEmpty())
            return QString();
    return QStringLiteral("Informe o texto da mensagem!");
}

void EnviaMensagem(const NovaMensagem &nova)
{
    // Each recipient line is trimmed and converted with toInt, so " 42 " becomes 42.
    mensagensinternas::emTransacao([&nova] {
        const int codigo = mensagensinternas::insereMensagem(nova.assunto, nova.texto);
        for (const QString &linha : nova.codigos)
            mensagensinternas::insereDestinatario(codigo, linha.trimmed().toInt());
    });
}

void AvisaNovaOrdemProducao(int ordem, const QString &observacao)
{
    TMensagem aviso;
    aviso.Assunto = QStringLiteral("Ordem de Produção");
    aviso.Texto[0] = QStringLiteral("Existe uma nova Ordem de Produção.");
    aviso.Texto[1] = QStringLiteral("Aguardando a impressão do mapa de separação:Ordem Numero ") + QString::number(ordem);
    aviso.Texto[2] = QLatin1Char('"') + observacao + QLatin1Char('"');
    // The query leaves out the current login and users with no employee code. A user returned more
    // than once still gets a single row.
    const auto usuarios = AbreConsulta(QStringLiteral("select usufunparcod from priv join usu on usulogin = "
                                                      "privusulogin where privmenuform = 'formnfep' and privusulogin "
                                                      "<> :0 and usufunparcod is not null order by usufunparcod"),
                                       LoginUsuario);
    for (; !usuarios->Eof(); usuarios->Next())
        aviso.AdicionaDestinatario(usuarios->Fields()[0]->AsInteger());
    // With no recipients, nothing is written and no sequence value is drawn.
    if (!aviso.Destinatarios.isEmpty())
        aviso.Gravar();
}

void MarcaMensagemLida(int mensagem)
{
    mensagensinternas::emTransacao([mensagem] {
        // The "dtreceb is null" condition keeps the first reading time, so marking a message again
        // changes nothing.
        ExecutaSQL(QStringLiteral("update mens_para set menspara_dtreceb=now() where menspara_mens_cod=:0 and "
                                  "menspara_para=:1 and menspara_dtreceb is null"),
                   QVariantList{mensagem, CodigoUsuario});
    });
}

void ExcluiMensagemRecebida(int mensagem)
{
    mensagensinternas::emTransacao([mensagem] {
        // This update has no null condition, so excluding the same message again moves
        // menspara_dtexc forward.
        ExecutaSQL(QStringLiteral("update mens_para set menspara_dtexc=now() where menspara_mens_cod=:0 and "
                                  "menspara_para=:1"),
                   QVariantList{mensagem, CodigoUsuario});
    });
}

int ContaMensagensNovas()
{
    // distinct counts messages, not rows. A message that left the inbox is not counted even when
    // unread.
    return RetornaValor(QStringLiteral("select count(distinct menspara_mens_cod) from mens_para where menspara_dtreceb "
                                       "is null and menspara_dtexc is null and menspara_para=:0"),
                        CodigoUsuario)
        .toInt();
}

QString TextoMensagensNovas(int quantidade)
{
    // Worked example: 3 gives "Há 3 novas mensagens pra você." Any value other than 0 or 1 takes
    // the plural form.
    if (quantidade == 0)
        return QStringLiteral("Não há mensagens novas pra você.");
    if (quantidade == 1)
        return QStringLiteral("Há 1 nova mensagem pra você.");
    return QStringLiteral("Há %1 novas mensagens pra você.").arg(quantidade);
}

namespace {

// These columns are shared by both statements, so both open with the same nine columns. Names
// prefer parfan over pardes. Recipients are joined in lower case with "; ". The five lines are
// joined by spaces, with nulls taken as empty.
const char *const kColunasMensagem =
    "m.mens_cod, m.mens_de, coalesce(pde.parfan, pde.pardes) as de, m.mens_assunto, m.mens_dtlan, "
    "(select string_agg(lower(coalesce(pp.parfan, pp.pardes)), '; ') from mens_para tp join par pp on pp.parcod = "
    "tp.menspara_para where tp.menspara_mens_cod = m.mens_cod) as despara, "
    "concat_ws(' ', coalesce(m.mens_texto1,''), coalesce(m.mens_texto2,''), coalesce(m.mens_texto3,''), "
    "coalesce(m.mens_texto4,''), coalesce(m.mens_texto5,'')) as mens_texto, "
    "mp.menspara_dtreceb, mp.menspara_dtexc";

} // namespace

QString SqlMensagensRecebidas()
{
    // The inbox keeps messages already read and drops only excluded ones. It has no order clause.
    return QStringLiteral("select %1 from mens_para mp join mensagem m on m.mens_cod = mp.menspara_mens_cod "
                          "left join par pde on pde.parcod = m.mens_de "
                          "where mp.menspara_para = %2 and mp.menspara_dtexc is null")
        .arg(QLatin1String(kColunasMensagem))
        .arg(CodigoUsuario);
}

QString SqlMensagensEnviadas()
{
    // The join to mens_para yields one row per recipient of each sent message. The limit of 20
    // therefore counts rows, not messages, newest first with ties broken by code.
    return QStringLiteral("select %1, coalesce(ppara.parfan, ppara.pardes) as para, "
                          "(select string_agg(lower(coalesce(pp.parfan, pp.pardes)), '; ') from mens_para tp join par pp "
                          "on pp.parcod = tp.menspara_para where tp.menspara_mens_cod = m.mens_cod) as parades "
                          "from mensagem m join mens_para mp on mp.menspara_mens_cod = m.mens_cod "
                          "left join par pde on pde.parcod = m.mens_de "
                          "left join par ppara on ppara.parcod = mp.menspara_para "
                          "where m.mens_de = %2 order by m.mens_dtlan desc, m.mens_cod desc limit 20")
        .arg(QLatin1String(kColunasMensagem))
        .arg(CodigoUsuario);
}

} // namespace kv
