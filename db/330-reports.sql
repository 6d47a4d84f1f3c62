-- Reports.

create sequence relatorio_relatoriocod_seq;
create table relatorio (
  relatoriocod       integer,
  relatoriodes       varchar(100),
  relatorioarqjasper varchar(254),
  relatorioxml       text,
  primary key (relatoriocod)
);
create index relatorio_relatoriodes_trgm on relatorio using gin (upper(relatoriodes::varchar(254)) gin_trgm_ops);
