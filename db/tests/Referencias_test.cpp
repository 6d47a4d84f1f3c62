// The references the database keeps: every listed reference refuses the
// deletion of a row still pointed at, naming what points, and lets it go once
// nothing does; a value that names no row is refused; and two workstations,
// one deleting a register row while the other writes a row that names it,
// never leave a row pointing at nothing.

#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <libpq-fe.h>

#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using kv::test::TestDatabase;

// Builders of one case of the list, run inside the database: a row of a
// table with the columns given and every other required column a plain value
// of its type; then the case itself, undone whatever happens.
const char *const kCasos = R"SQL(
create function teste_ref_insere(p_tabela text, p_colunas text[], p_valores text[]) returns void
language plpgsql as $$
declare
  c record;
  cols text[] := p_colunas;
  vals text[] := array(select quote_literal(v) from unnest(p_valores) v);
begin
  for c in select column_name, data_type from information_schema.columns
           where table_schema = 'public' and table_name = p_tabela and is_nullable = 'NO'
             and column_default is null and column_name <> all (p_colunas) loop
    cols := cols || c.column_name::text;
    vals := vals || case when c.data_type in ('integer', 'smallint', 'bigint', 'numeric') then '0'
                         when c.data_type like 'timestamp%' or c.data_type = 'date' then 'now()'
                         when c.data_type = 'boolean' then 'false'
                         else '''''' end;
  end loop;
  execute format('insert into %I (%s) values (%s)', p_tabela,
                 (select string_agg(format('%I', x), ', ') from unnest(cols) x), array_to_string(vals, ', '));
end;
$$;

create function teste_ref_caso(p_ordem integer) returns text language plpgsql as $$
declare
  r referencia;
  p referencia;
  chave text[];
  tipo text;
  msg text;
  tab text;
  fim text;
  onde text;
begin
  select * into r from referencia where refordem = p_ordem;
  select data_type into tipo from information_schema.columns
   where table_schema = 'public' and table_name = r.reftabela and column_name = r.refchave[1];
  chave := array(select case when tipo in ('integer', 'smallint', 'bigint', 'numeric') then '987654' else 'ZZ' end
                 from unnest(r.refchave));
  onde := (select string_agg(format('%I = %L', c, chave[o]), ' and ')
           from unnest(r.refchave) with ordinality k(c, o));
  begin
    -- what the row pointed at names with its own key (a section's department)
    for p in select * from referencia where refde = r.reftabela and refverifica and refcolunas <@ r.refchave loop
      perform teste_ref_insere(p.reftabela, p.refchave::text[],
                               array(select chave[array_position(r.refchave, c)] from unnest(p.refcolunas) c));
    end loop;
    perform teste_ref_insere(r.reftabela, r.refchave::text[], chave);
    perform teste_ref_insere(r.refde, r.refcolunas::text[], chave);
    set constraints all immediate;
    set constraints all deferred;
    begin
      execute format('delete from %I where %s', r.reftabela, onde);
      set constraints all immediate;
      fim := 'the deletion was not refused';
    exception when foreign_key_violation then
      get stacked diagnostics msg = message_text, tab = table_name;
      if tab <> r.refde or msg <> format('Exclusão Rejeitada. Registro em uso em %s (%s %s).', r.refdescricao,
                                         r.refnome, array_to_string(chave, ',')) then
        fim := 'refused as ' || tab || ': ' || msg;
      end if;
    end;
    if fim is null then
      set constraints all deferred;
      execute format('delete from %I where %s', r.refde,
                     (select string_agg(format('%I = %L', c, chave[o]), ' and ')
                      from unnest(r.refcolunas) with ordinality k(c, o)));
      execute format('delete from %I where %s', r.reftabela, onde);
      set constraints all immediate;
      fim := 'ok';
    end if;
    raise exception using errcode = 'P0001', message = 'desfaz';
  exception when others then
    get stacked diagnostics msg = message_text;
    if msg <> 'desfaz' then
      fim := 'failed: ' || msg;
    end if;
  end;
  set constraints all deferred;
  return fim;
end;
$$;
)SQL";

TEST(ReferenciasBanco, EveryReferenceRefusesItsRowWhilePointedAtAndDeletesItOnceFree)
{
    TestDatabase db(QString::fromUtf8(kCasos));
    const QStringList casos =
        db.scalar("select string_agg(refordem || ' ' || reftabela || ' <- ' || refde || '.' || "
                  "array_to_string(refcolunas, ','), '|' order by refordem) from referencia")
            .split('|');
    // Products, batches, accounts, collection types, companies and the
    // partners' roles at least.
    ASSERT_GT(casos.size(), 140);
    for (const QString &caso : casos) {
        SCOPED_TRACE(caso.toStdString());
        EXPECT_EQ(db.scalar("select teste_ref_caso(" + caso.section(' ', 0, 0) + ")"), "ok");
    }
}

TEST(ReferenciasBanco, AValueNamingNoRowIsRefusedAtCommitAndNoneValuesPass)
{
    TestDatabase db;
    db.exec("insert into par (parcod, pardes) values (1, 'EMPRESA'); insert into emp (empparcod) values (1);"
            "insert into pro (procod, prodes) values (100, 'ARROZ')");
    struct Caso {
        const char *escrita;
        const char *recusa; // empty: accepted
    } casos[] = {
        // 0 and NULL name no group.
        {"insert into conta (conta_id, conta_descricao, conta_gc_id) values (3, 'CAIXA', 0)", ""},
        {"insert into conta (conta_id, conta_descricao, conta_gc_id) values (4, 'BANCO', null)", ""},
        // Written before the row it names, in the same transaction.
        {"insert into conta (conta_id, conta_descricao, conta_gc_id) values (5, 'VENDAS', 9); "
         "insert into grupo_conta (gc_id, gc_descricao) values (9, 'RECEITAS')",
         ""},
        {"insert into conta (conta_id, conta_descricao, conta_gc_id) values (6, 'FRETES', 8)",
         "Grupo de Contas 8 inexistente (Contas: conta.conta_gc_id)."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.escrita);
        try {
            db.exec(QStringLiteral("begin; ") + c.escrita + QStringLiteral("; commit"));
            EXPECT_STREQ("", c.recusa);
        } catch (const std::runtime_error &e) {
            EXPECT_NE(std::string(c.recusa), "") << e.what();
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(c.recusa))) << e.what();
        }
        db.exec("delete from conta; delete from grupo_conta");
    }
}

// One workstation: a connection of its own, whose transaction stays open
// between statements, and a statement sent without waiting for its end.
class Posto {
public:
    explicit Posto(const TestDatabase &db) : m_c(PQconnectdb(db.conninfo().toUtf8().constData()))
    {
        if (PQstatus(m_c) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(m_c));
    }
    ~Posto() { PQfinish(m_c); }
    Posto(const Posto &) = delete;
    Posto &operator=(const Posto &) = delete;

    void exec(const QString &sql) const { take(PQexec(m_c, sql.toUtf8().constData())); }
    void send(const QString &sql) const
    {
        if (!PQsendQuery(m_c, sql.toUtf8().constData()))
            throw std::runtime_error(PQerrorMessage(m_c));
    }
    // The outcome of what send() started: empty, or the server's message.
    QString wait() const
    {
        QString erro;
        while (PGresult *r = PQgetResult(m_c)) {
            try {
                take(r);
            } catch (const std::runtime_error &e) {
                erro = QString::fromUtf8(e.what()).trimmed();
            }
        }
        return erro;
    }
    int pid() const { return PQbackendPID(m_c); }

private:
    static void take(PGresult *r)
    {
        const auto st = PQresultStatus(r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
            const std::string msg = PQresultErrorMessage(r);
            PQclear(r);
            throw std::runtime_error(msg);
        }
        PQclear(r);
    }
    PGconn *m_c;
};

bool aguardaBloqueio(const TestDatabase &db, int pid)
{
    for (int i = 0; i < 20000; ++i)
        if (db.scalar(QStringLiteral("select count(*) from pg_stat_activity where pid = %1 and "
                                     "wait_event_type = 'Lock'")
                          .arg(pid))
            == "1")
            return true;
    return false;
}

// A main group and an account group: one workstation deletes the register
// row after its check found nothing, while another writes an account group
// or an account naming it. Whichever commits second is refused, and
// nothing is left pointing at nothing.
TEST(ReferenciasBanco, TwoWorkstationsDeletingAndNamingOneRowLeaveNothingPointingAtNothing)
{
    TestDatabase db(QStringLiteral(R"(
insert into par (parcod, pardes) values (1, 'EMPRESA');
insert into emp (empparcod) values (1);
insert into grupo_princ (gp_id, gp_descricao) values (1, 'RESULTADO'), (2, 'ATIVO');
insert into grupo_conta (gc_id, gc_descricao, gc_gp_id) values (3, 'DESPESAS', 1);
insert into conta (conta_id, conta_descricao, conta_gc_id) values (4, 'ALUGUEL', 3);
insert into tc (tccod, tcdes) values (5, 'BOLETO');
insert into grupo_conta (gc_id, gc_descricao, gc_gp_id) values (7, 'INVESTIMENTOS', 1);
)"));
    struct Caso {
        const char *exclusao;
        const char *escrita;
        const char *restam;
        const char *recusaExclusao;
        const char *recusaEscrita;
    } casos[] = {
        {"delete from grupo_princ where gp_id = 2",
         "insert into grupo_conta (gc_id, gc_descricao, gc_gp_id) values (8, 'FRETES', 2)",
         "select count(*) from grupo_conta where gc_gp_id not in (select gp_id from grupo_princ)",
         "Exclusão Rejeitada. Registro em uso em Grupo de Contas (Grupo Principal 2).",
         "Grupo Principal 2 inexistente (Grupo de Contas"},
        {"delete from grupo_conta where gc_id = 7",
         "insert into conta (conta_id, conta_descricao, conta_gc_id) values (6, 'LUZ', 7)",
         "select count(*) from conta where conta_gc_id not in (select gc_id from grupo_conta)",
         "Exclusão Rejeitada. Registro em uso em Contas (Grupo de Contas 7).",
         "Grupo de Contas 7 inexistente (Contas"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.exclusao);
        // The writer checks first and holds its check until it commits; the
        // deletion waits, then finds the new row.
        {
            db.exec("delete from conta where conta_id = 6; delete from grupo_conta where gc_id = 8");
            Posto escreve(db), exclui(db);
            escreve.exec(QStringLiteral("begin; ") + c.escrita + QStringLiteral("; set constraints all immediate"));
            exclui.send(QStringLiteral("begin; ") + c.exclusao + QStringLiteral("; commit"));
            ASSERT_TRUE(aguardaBloqueio(db, exclui.pid()));
            escreve.exec("commit");
            EXPECT_EQ(exclui.wait().section('\n', 0, 0), QString::fromUtf8(c.recusaExclusao).prepend("ERROR:  "));
            EXPECT_EQ(db.scalar(c.restam), "0");
        }
        // The deletion goes first: the writer waits for it, then finds the
        // row gone.
        {
            db.exec("delete from conta where conta_id = 6; delete from grupo_conta where gc_id = 8");
            Posto escreve(db), exclui(db);
            exclui.exec(QStringLiteral("begin; ") + c.exclusao);
            escreve.send(QStringLiteral("begin; ") + c.escrita + QStringLiteral("; commit"));
            ASSERT_TRUE(aguardaBloqueio(db, escreve.pid()));
            exclui.exec("commit");
            EXPECT_TRUE(escreve.wait().contains(QString::fromUtf8(c.recusaEscrita)));
            EXPECT_EQ(db.scalar(c.restam), "0");
        }
        db.exec(R"(
insert into grupo_princ (gp_id, gp_descricao) values (2, 'ATIVO') on conflict do nothing;
insert into grupo_conta (gc_id, gc_descricao, gc_gp_id) values (7, 'INVESTIMENTOS', 1) on conflict do nothing;
insert into conta (conta_id, conta_descricao, conta_gc_id) values (4, 'ALUGUEL', 3) on conflict do nothing;
insert into tc (tccod, tcdes) values (5, 'BOLETO') on conflict do nothing;
)");
    }
}

} // namespace
