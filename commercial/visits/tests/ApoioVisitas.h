/*
 * Builds the fixture used by the visit screens' tests. BancoVisitas extends BancoDeTela: it sets
 * the session's company and user globals, inserts the rows, and resets the globals when it is
 * destroyed. Its visitas() call renders the whole visit table as one string that tests compare.
 * AjudaRegistrada replaces the application's help service with one that records each context it is
 * asked to show, and clears the service when it is destroyed.
 */
#pragma once
// What the visit screens' tests share: a database of their own with the
// session of company 1 (login "ana", employee 9), one municipality, a
// prospect with sales in both companies, an active customer with a cancelled
// invoice, one without sales and an inactive one; their visits and orders.

#include "core/Sessao.h"
#include "core/tests/ApoioTelas.h"
#include "platform/ui/Forms.h"

#include <QCoreApplication>
#include <QEvent>

namespace kv::test {

struct BancoVisitas : BancoDeTela {
    BancoVisitas()
    {
        // The globals are set before any screen is created and are set back to 0 in the
        // destructor.
        CodigoEmpresa = 1;
        CodigoUsuario = 9;
        // Visit 3 is the only open one. Visit 5 points at order 999, which has no row in pv. Order
        // 500 exists in both companies, so order lookups must filter by company. The setval to 100
        // makes the next new visit get code 101.
        tdb.exec(QStringLiteral(R"(
insert into mun (muncod, mundes, munufsigla) values (1, 'RIBEIRAO', 'SP'), (2, 'CURITIBA', 'PR');
insert into par (parcod, pardes, parsit, parmuncod) values
  (1, 'EMPRESA UM', 'A', 1), (2, 'EMPRESA DOIS', 'A', 1), (9, 'ANA OPERADORA', 'A', 1), (10, 'BRUNO VENDEDOR', 'A', 1),
  (30, 'ALFA PROSPECT', 'A', 1), (31, 'BETA ATIVO', 'A', 1), (32, 'GAMA SEM VENDA', 'A', 2), (33, 'DELTA INATIVO', 'I', 1);
insert into usu (usuid, usulogin, usufunparcod) values (9, 'ana', 9);
insert into area_venda (av_codigo, av_descricao) values (1, 'PROSPECCAO'), (2, 'CAPITAL');
insert into cli (cliparcod, cli_av_codigo, cliducomp, cli_cabecas_gado) values
  (30, 1, '2026-03-10', 50), (31, 2, '2026-03-20', null), (32, 2, null, 10), (33, 2, null, null);
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id) values (1, 'VENDA', 'S', 'VE', 'NF', 1);
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfdlan, nfvc) values
  (1, 1, 30, 1, '1', 'IM', 1, '2026-03-10 10:00', 100), (2, 2, 30, 2, '1', 'IM', 1, '2026-03-11 10:00', 50),
  (3, 1, 31, 3, '1', 'IM', 1, '2026-03-20 10:00', 200), (4, 1, 31, 4, '1', 'EX', 1, '2026-03-20 11:00', 999);
insert into pv (pvempparcod, pvcod, pvcliparcod, pvsta, pvvt) values
  (1, 500, 30, 'FA', 120), (1, 501, 31, 'EX', 80), (2, 500, 30, 'FA', 7);
insert into visitas (visitas_cod, visitas_cliparcod, visitas_dlan, visitas_data_agendamento, visitas_data_realizacao,
                     visitas_cod_vendedor, visitas_cod_vendedor_realizou, visitas_cod_pedido, visitas_tipo,
                     visitas_nat, visitas_obs) values
  (1, 30, '2026-03-01 08:00', '2026-03-15 09:00', '2026-03-15 10:00', 10, 9, 500, 'N', 'I', 'primeira'),
  (2, 30, '2026-03-02 08:00', '2026-03-16 09:00', '2026-03-16 10:00', 9, 9, 500, 'R', 'E', 'retorno'),
  (3, 31, '2026-03-03 08:00', '2026-04-01 09:00', null, 10, null, null, 'N', 'I', 'aberta'),
  (4, 31, '2026-03-04 08:00', '2026-03-18 09:00', '2026-03-18 10:00', 9, 10, 501, 'P', 'E', 'cancelado'),
  (5, 31, '2026-03-05 08:00', '2026-03-19 09:00', '2026-03-19 10:00', 9, 9, 999, 'N', 'I', 'outra empresa');
select setval('visitas_visitas_cod_seq', 100);
)"));
    }
    ~BancoVisitas()
    {
        // Pending deleteLater objects are destroyed here, in the derived destructor's body. That
        // runs before BancoDeTela's destructor, so those objects are gone while the database still
        // exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    // The visits as "code customer date-scheduled type nature seller text",
    // the open ones marked "*".
    QString visitas() const
    {
        // concat_ws skips nulls, so the "*" appears only for open visits. Visit 3 renders as "3 31
        // 2026-04-01 09:00 N I 10 aberta *". Entries are joined with "; " in code order.
        return noBanco("select string_agg(concat_ws(' ', visitas_cod, visitas_cliparcod, "
                       "to_char(visitas_data_agendamento, 'YYYY-MM-DD HH24:MI'), visitas_tipo, visitas_nat, "
                       "visitas_cod_vendedor, visitas_obs, case when visitas_data_realizacao is null then '*' end), "
                       "'; ' order by visitas_cod) from visitas");
    }
};

// Records the help contexts opened while it lives.
struct AjudaRegistrada {
    struct Registro : kv::HelpService {
        QList<int> contextos;
        // Only the context number is recorded; the file name is ignored.
        void showContext(const QString &, int contexto) override { contextos << contexto; }
    };
    // The service is a shared_ptr so the application can hold it while the test still reads the
    // list.
    std::shared_ptr<Registro> registro = std::make_shared<Registro>();
    AjudaRegistrada()
    {
        Application().SetHelpService(registro);
        Application().SetHelpFile(QStringLiteral("/tmp/kelvora-ajuda.html"));
    }
    ~AjudaRegistrada()
    {
        Application().SetHelpFile(QString());
        // The file is cleared before the service, the reverse of the order in the constructor.
        Application().SetHelpService(nullptr);
    }
    QList<int> contextos() const { return registro->contextos; }
};

} // namespace kv::test
