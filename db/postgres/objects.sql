-- Server objects of the plant database on PostgreSQL: session state, the session-private
-- tables, the packages (one schema per package, so that NORVA.PKG_NORVA.GET_EMPRESA becomes
-- pkg_norva.get_empresa() after the dialect's rewrite), and the rights of the role norva_user.
-- Runs after schema.sql, as the owner of the plant.
--
-- Session state lives in custom settings of the backend (norva.empresa, norva.clock_offset):
-- it starts empty in every session and dies with it.
--
-- NORVA_SESSION and CLAUSULA_IN: the rows of every session sit in one table each, keyed by
-- the backend (process id and start time), behind a security-barrier view that shows and
-- changes only the current session's rows. The key of a backend that has ended never comes
-- back (a new backend with the same process id has another start time), so a new session
-- never sees what a dead one left; those rows are removed when a session first writes.
-- Users get rights on the views only.

SET client_min_messages = warning;

CREATE SCHEMA pkg_norva;
CREATE SCHEMA pkg_erro;
CREATE SCHEMA pkg_parametros;
CREATE SCHEMA pkg_container;
CREATE SCHEMA pkg_inconsistencia_contabil;

-- Where the module's unqualified names (DUAL, NVL, DECODE, TRUNC...) resolve: orafce's schema
-- after the built-in one; dates written as text are read day first, as the plant writes
-- them. Set for the database; a copy made from a template repeats this.
CREATE FUNCTION norva.configure_database() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    EXECUTE format('ALTER DATABASE %I SET search_path = "$user", public, oracle', current_database());
    EXECUTE format('ALTER DATABASE %I SET datestyle = ' || quote_literal('ISO, DMY'), current_database());
END;
$$;
SELECT norva.configure_database();

-- ---------------------------------------------------------------- session key and clock

-- The current session: its process id and a random token it takes on its first write to a
-- session table. Until then the key matches no row, so a new backend that got the process id
-- of a dead one never sees what that one left.
CREATE FUNCTION norva.session_key() RETURNS text
LANGUAGE sql STABLE PARALLEL RESTRICTED AS $$
    SELECT pg_backend_pid()::text || '@' || coalesce(nullif(current_setting('norva.session_token', true), ''), 'none')
$$;

-- The server's date and time (to the second), moved by the session's clock offset.
CREATE FUNCTION norva.sysdate() RETURNS timestamp(0)
LANGUAGE sql STABLE AS $$
    SELECT (localtimestamp(0)
            + make_interval(secs => coalesce(nullif(current_setting('norva.clock_offset', true), ''), '0')::double precision))::timestamp(0)
$$;

-- Moves this session's server clock by some seconds (a stand-in hook for tests of the
-- clock check; the real server's clock is not the module's to move).
CREATE FUNCTION norva.set_clock_offset(seconds numeric) RETURNS void
LANGUAGE sql VOLATILE AS $$
    SELECT set_config('norva.clock_offset', coalesce(seconds, 0)::text, false);
    SELECT;
$$;

-- ---------------------------------------------------------------- session-private tables

CREATE TABLE norva.norva_session_rows (
    session_key text NOT NULL DEFAULT norva.session_key(),
    name        varchar,
    c_value     varchar,
    n_value     numeric
);
CREATE INDEX ix_norva_session_rows_key ON norva.norva_session_rows (session_key);

CREATE TABLE norva.clausula_in_rows (
    session_key text NOT NULL DEFAULT norva.session_key(),
    chave       numeric,
    numero      numeric,
    data        timestamp(0),
    caracter    varchar
);
CREATE INDEX ix_clausula_in_rows_key ON norva.clausula_in_rows (session_key, chave, numero);

-- Before the first write of a session: take its token, and remove the rows of sessions that
-- ended (their process is gone, or it is this one's and they carry another token).
CREATE FUNCTION norva.purge_dead_sessions() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, norva AS $$
BEGIN
    IF coalesce(current_setting('norva.session_token', true), '') = '' THEN
        PERFORM set_config('norva.session_token', gen_random_uuid()::text, false);
    END IF;
    IF coalesce(current_setting('norva.purged_' || TG_TABLE_NAME, true), '') <> '1' THEN
        EXECUTE format('DELETE FROM norva.%I r WHERE r.session_key <> norva.session_key() '
                       'AND (split_part(r.session_key, ''@'', 1) = pg_backend_pid()::text '
                       'OR NOT EXISTS (SELECT 1 FROM pg_catalog.pg_stat_activity a '
                       'WHERE a.pid::text = split_part(r.session_key, ''@'', 1)))',
                       TG_TABLE_NAME);
        PERFORM set_config('norva.purged_' || TG_TABLE_NAME, '1', false);
    END IF;
    RETURN NULL;
END;
$$;
CREATE TRIGGER purge_dead_sessions BEFORE INSERT ON norva.norva_session_rows
    FOR EACH STATEMENT EXECUTE FUNCTION norva.purge_dead_sessions();
CREATE TRIGGER purge_dead_sessions BEFORE INSERT ON norva.clausula_in_rows
    FOR EACH STATEMENT EXECUTE FUNCTION norva.purge_dead_sessions();

-- Simple views are updatable: inserts take the session key from the column default, updates
-- and deletes reach only rows the view shows, and the check option refuses a row of
-- another session.
CREATE VIEW norva.norva_session WITH (security_barrier) AS
    SELECT name, c_value, n_value FROM norva.norva_session_rows
     WHERE session_key = norva.session_key()
    WITH CHECK OPTION;

CREATE VIEW norva.clausula_in WITH (security_barrier) AS
    SELECT chave, numero, data, caracter FROM norva.clausula_in_rows
     WHERE session_key = norva.session_key()
    WITH CHECK OPTION;

-- ---------------------------------------------------------------- NORVA

CREATE FUNCTION norva.set_nls_parameters() RETURNS void
LANGUAGE plpgsql VOLATILE AS $$
BEGIN
    -- Dates written as text are read day first ("dd/mm/yyyy"); output stays ISO for drivers.
    PERFORM set_config('datestyle', 'ISO, DMY', false);
    PERFORM set_config('orafce.nls_date_format', 'DD/MM/YYYY', false);
END;
$$;

CREATE FUNCTION pkg_norva.set_empresa(codigo numeric) RETURNS void
LANGUAGE plpgsql VOLATILE AS $$
BEGIN
    IF codigo IS NOT NULL AND codigo <> trunc(codigo) THEN
        RAISE EXCEPTION 'ORA-06502: PL/SQL: numeric or value error';
    END IF;
    PERFORM set_config('norva.empresa', coalesce(codigo::bigint::text, ''), false);
END;
$$;

CREATE FUNCTION pkg_norva.get_empresa() RETURNS bigint
LANGUAGE sql STABLE AS $$
    SELECT nullif(current_setting('norva.empresa', true), '')::bigint
$$;

-- 1 when the session's user has no row at all (no restriction) or a row for the company.
CREATE FUNCTION norva.permissao_empresa(codigo numeric) RETURNS integer
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, norva AS $$
    SELECT CASE WHEN count(*) = 0 OR count(*) FILTER (WHERE u.codigo_empresa = codigo) > 0 THEN 1 ELSE 0 END
      FROM norva.usuario_empresa u
     WHERE upper(u.usuario) = upper(session_user::text)
$$;

-- ---------------------------------------------------------------- PKG_ERRO

-- The text a user should read for a technical message: prefixes of the error number, the
-- driver and the engine off the front, the PL/SQL call stack and QtSql's closing remark off
-- the end.
CREATE FUNCTION pkg_erro.plain_message(texto text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    s text := btrim(texto, E' \t\r\n');
    before text;
    tail text;
BEGIN
    LOOP
        before := s;
        s := regexp_replace(s, '^(ORA|PLS|TNS)-[0-9]{5}:', '');
        IF s = before THEN
            s := regexp_replace(s, '^(QSQLITE:|QPSQL:|QOCI:|QODBC:|QSqlQuery::exec:|QSqlQuery::prepare:'
                                   '|SQLite error:|SQLite:|SQL logic error:|ERROR:|FATAL:|PANIC:)', '', 'i');
        END IF;
        IF s = before THEN
            s := regexp_replace(s, '^SQLITE_[A-Z_]+:', '');
        END IF;
        EXIT WHEN s = before;
        s := btrim(s, E' \t\r\n');
    END LOOP;
    IF position(E'\nORA-06512:' IN s) > 0 THEN
        s := btrim(left(s, position(E'\nORA-06512:' IN s) - 1), E' \t\r\n');
    END IF;
    FOREACH tail IN ARRAY ARRAY['Unable to execute statement', 'Unable to fetch row',
                                'Unable to execute multiple statements at a time'] LOOP
        IF length(s) > length(tail) AND right(s, length(tail)) = tail THEN
            s := btrim(left(s, length(s) - length(tail)), E' \t\r\n');
            EXIT;
        END IF;
    END LOOP;
    RETURN nullif(s, '');
END;
$$;

CREATE FUNCTION pkg_erro.mensagem_erro(texto text) RETURNS text
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, norva, pkg_erro AS $$
    SELECT CASE WHEN texto IS NULL OR texto = '' THEN NULL
                ELSE coalesce((SELECT e.mensagem FROM norva.erro_mensagem e
                                WHERE e.padrao <> '' AND strpos(texto, e.padrao) > 0
                                ORDER BY e.ctid LIMIT 1),
                              pkg_erro.plain_message(texto)) END
$$;

-- ---------------------------------------------------------------- PKG_PARAMETROS

-- Called once per movement row: plain SQL over qualified names (no definer rights, no
-- search_path of its own), so the planner can inline it into the movement query.
CREATE FUNCTION pkg_parametros.reformata_cod_rastreabilidade(empresa numeric, codigo text) RETURNS varchar
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN codigo IS NULL OR codigo = '' THEN NULL
                ELSE COALESCE((SELECT e.prefixo_rastreabilidade || codigo
                                 FROM norva_fis.empresa e
                                WHERE e.codigo_empresa = empresa
                                  AND e.prefixo_rastreabilidade <> ''
                                  AND left(codigo, length(e.prefixo_rastreabilidade)) <> e.prefixo_rastreabilidade),
                              codigo) END
$$;

-- ---------------------------------------------------------------- PKG_CONTAINER

CREATE FUNCTION pkg_container.certificado_container(id numeric) RETURNS varchar
LANGUAGE sql STABLE AS $$
    SELECT c.certificado FROM norva_ven.container c WHERE c.id_container = id
$$;

-- ---------------------------------------------------------------- PKG_INCONSISTENCIA_CONTABIL

-- Each call is one statement, so it is all or nothing.
CREATE FUNCTION pkg_inconsistencia_contabil.grava_inconsistencia() RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, norva_fis AS $$
BEGIN
    INSERT INTO norva_fis.inconsistencia_contabilizacao
        (codigo_empresa, data, chave, especie, documento, descricao_erro)
    SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
      FROM norva_fis.inconsistencia_pendente ORDER BY ctid;
    DELETE FROM norva_fis.inconsistencia_pendente;
END;
$$;

CREATE FUNCTION pkg_inconsistencia_contabil.zera_inconsistencia() RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, norva_fis AS $$
BEGIN
    DELETE FROM norva_fis.inconsistencia_pendente;
END;
$$;

-- ---------------------------------------------------------------- rights

-- Nobody but the owner reaches the plant without the role; the role reads the business
-- tables, writes the work tables and the inconsistencies, and runs the packages.
REVOKE ALL ON SCHEMA norva, norva_fis, norva_pcp, norva_ven, norva_mat, norva_pec FROM PUBLIC;
REVOKE ALL ON SCHEMA pkg_norva, pkg_erro, pkg_parametros, pkg_container, pkg_inconsistencia_contabil FROM PUBLIC;
REVOKE ALL ON ALL FUNCTIONS IN SCHEMA norva, pkg_norva, pkg_erro, pkg_parametros, pkg_container,
    pkg_inconsistencia_contabil FROM PUBLIC;

DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'norva_user') THEN
        CREATE ROLE norva_user NOLOGIN;
    END IF;
END;
$$;

GRANT USAGE ON SCHEMA norva, norva_fis, norva_pcp, norva_ven, norva_mat, norva_pec TO norva_user;
GRANT USAGE ON SCHEMA pkg_norva, pkg_erro, pkg_parametros, pkg_container, pkg_inconsistencia_contabil TO norva_user;
GRANT SELECT ON ALL TABLES IN SCHEMA norva_fis, norva_pcp, norva_ven, norva_mat, norva_pec TO norva_user;
GRANT SELECT ON norva.usuario_empresa, norva.erro_mensagem TO norva_user;
GRANT SELECT, INSERT, UPDATE, DELETE ON norva.norva_session, norva.clausula_in TO norva_user;
GRANT SELECT, DELETE ON norva_fis.inconsistencia_contabilizacao TO norva_user;
GRANT EXECUTE ON FUNCTION norva.session_key(), norva.sysdate(), norva.set_clock_offset(numeric),
    norva.set_nls_parameters(), norva.permissao_empresa(numeric), pkg_norva.set_empresa(numeric),
    pkg_norva.get_empresa(), pkg_erro.mensagem_erro(text), pkg_erro.plain_message(text),
    pkg_parametros.reformata_cod_rastreabilidade(numeric, text), pkg_container.certificado_container(numeric),
    pkg_inconsistencia_contabil.grava_inconsistencia(), pkg_inconsistencia_contabil.zera_inconsistencia()
    TO norva_user;
-- The column default of the session tables runs as the inserting user.
GRANT EXECUTE ON FUNCTION norva.session_key() TO PUBLIC;
